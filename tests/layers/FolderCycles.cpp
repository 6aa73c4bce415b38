/*
 * Finds a circle of includes among the folders directly below one layer of src/. folderCycle has
 * folderGraph read the layer's files into a map from each folder to the other folders it includes,
 * then walks that map depth first. The walk keeps the folders of its current path in order, so
 * meeting one of them again yields the circle itself. The map and its sets are sorted, so the same
 * includes give the same answer whatever order the directory is read in.
 */
#include "FolderCycles.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace tarnwick::layers {

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// Which folders of the layer each folder's files include.
Graph folderGraph(const fs::path& layerRoot, const std::string& layer) {
  Graph graph;
  const std::regex include("^\\s*#\\s*include\\s*\"" + layer + "/([^/\"]+)/");
  for (const auto& entry : fs::recursive_directory_iterator(layerRoot)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = entry.path().lexically_relative(layerRoot);
    // "Top.cpp" has one part and is skipped; "pages/Page.cpp" has two, and the first names the
    // folder however deep the file lies.
    if (std::distance(relative.begin(), relative.end()) < 2)
      continue;  // a file of the layer itself
    const std::string from = relative.begin()->string();
    graph[from];
    std::ifstream file(entry.path());
    std::smatch match;
    for (std::string line; std::getline(file, line);) {
      // A folder's includes of its own headers are dropped here, as each would otherwise count as
      // a circle of one folder.
      if (std::regex_search(line, match, include) && match[1] != from) graph[from].insert(match[1]);
    }
  }
  return graph;
}

}  // namespace

std::vector<std::string> folderCycle(const fs::path& root, const std::string& layer) {
  const fs::path layerRoot = root / "src" / layer;
  if (!fs::is_directory(layerRoot)) return {};
  const Graph graph = folderGraph(layerRoot, layer);
  std::map<std::string, int> state;  // 1 on the current path, 2 finished
  std::vector<std::string> path;
  std::vector<std::string> cycle;
  std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    path.push_back(folder);
    const auto uses = graph.find(folder);
    if (uses != graph.end()) {
      for (const std::string& next : uses->second) {
        if (state[next] == 1) {
          // With the path pages, editors, settings and next being editors, the cycle becomes
          // editors, settings, editors; pages only led to it and is left out.
          cycle.assign(std::find(path.begin(), path.end(), next), path.end());
          cycle.push_back(next);
          return true;
        }
        // A folder not met yet reads as 0, the value operator[] creates. One in state 2 is
        // skipped, since all it leads to was searched without finding a circle.
        if (state[next] == 0 && visit(next)) return true;
      }
    }
    path.pop_back();
    state[folder] = 2;
    return false;
  };
  // Starting from one folder may not reach the rest, so each folder still unvisited gets a walk of
  // its own until a circle is found.
  for (const auto& [folder, uses] : graph) {
    if (state[folder] == 0 && visit(folder)) break;
  }
  return cycle;
}

}  // namespace tarnwick::layers
