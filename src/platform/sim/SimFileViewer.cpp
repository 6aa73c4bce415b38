/*
 * Splits each path at its last slash and gathers the names under their parent folders, searching
 * the list built so far for each path.
 */
#include "platform/sim/SimFileViewer.h"

#include <algorithm>

namespace tarnwick::SimFileViewer {

namespace {

// The name the file browser gives the startup disk, the folder of the paths at the top.
constexpr const char* kStartupDisk = "Macintosh HD";

}  // namespace

std::vector<Folder> foldersOf(const std::vector<std::string>& paths) {
  std::vector<Folder> folders;
  for (std::string path : paths) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // After the trim "/" is a single character without a parent, so it is skipped like an empty
    // path.
    if (path.size() < 2 || path.front() != '/') continue;
    const auto slash = path.rfind('/');
    // A slash at index 0 would cut to nothing, so "/Users" goes to "/" as "Users".
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    auto it = std::find_if(folders.begin(), folders.end(),
                           [&folder](const Folder& f) { return f.path == folder; });
    if (it == folders.end()) {
      const auto parentSlash = folder.rfind('/');
      const std::string title = folder == "/" ? kStartupDisk : folder.substr(parentSlash + 1);
      folders.push_back({folder, title, {}});
      // push_back may move the elements, so the iterator is taken anew.
      it = std::prev(folders.end());
    }
    if (std::find(it->selection.begin(), it->selection.end(), name) == it->selection.end())
      it->selection.push_back(name);
  }
  return folders;
}

}  // namespace tarnwick::SimFileViewer
