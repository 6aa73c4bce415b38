/*
 * Finds a display name for a bundle identifier by asking a directory first for a running
 * application, then for an installed one. The platform directory passes both questions to the
 * workspace and caches nothing.
 */
#include "views/editors/ApplicationNamesModel.h"

#include "platform/Workspace.h"

namespace tarnwick {

std::optional<ApplicationDirectory::Running> PlatformApplicationDirectory::firstRunning(
    const std::string& bundle) {
  for (const RunningApplication& app : workspace_.runningApplications()) {
    if (app.bundleIdentifier == bundle && !app.terminated) {
      return Running{app.localizedName, app.bundleLocation};
    }
  }
  return std::nullopt;
}

std::optional<std::string> PlatformApplicationDirectory::installedLocation(
    const std::string& bundle) {
  return workspace_.urlForApplication(bundle);
}

// Trailing slashes go first, or the name after the last slash would be empty. Only the last
// extension is dropped, so "/Apps/Notes.beta.app/" gives "Notes.beta"; a name whose only dot
// leads, such as ".tool", stays whole.
std::string bundleFileName(std::string_view location) {
  while (location.size() > 1 && location.back() == '/') location.remove_suffix(1);
  if (const auto slash = location.rfind('/'); slash != std::string_view::npos) {
    location.remove_prefix(slash + 1);
  }
  if (const auto dot = location.rfind('.'); dot != std::string_view::npos && dot > 0) {
    location = location.substr(0, dot);
  }
  return std::string(location);
}

std::string applicationName(const std::string& bundle, ApplicationDirectory& directory) {
  if (const auto running = directory.firstRunning(bundle)) {
    if (running->localizedName) return *running->localizedName;
    // A running application with neither name nor location falls through to the installed lookup.
    if (running->location) return bundleFileName(*running->location);
  }
  if (const auto installed = directory.installedLocation(bundle)) return bundleFileName(*installed);
  return bundle;
}

}  // namespace tarnwick
