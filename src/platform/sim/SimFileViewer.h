#pragma once

#include <string>
#include <vector>

namespace tarnwick {

// The file browser of the simulated world: the running application with this bundle identifier
// shows the folders that the workspace is asked to reveal files in.
namespace SimFileViewer {

inline constexpr const char* kBundleIdentifier = "com.apple.finder";

// One folder to show, titled by its name, with the items to select in it.
struct Folder {
  std::string path;
  std::string title;
  std::vector<std::string> selection;
  friend bool operator==(const Folder&, const Folder&) = default;
};

// The folders of the paths, in the order met, each with the paths' names selected: the folder
// of "/Applications/Tarnwick.app" is "/Applications", titled "Applications", selecting
// "Tarnwick.app". Paths that are not absolute are left out.
std::vector<Folder> foldersOf(const std::vector<std::string>& paths);

}  // namespace SimFileViewer
}  // namespace tarnwick
