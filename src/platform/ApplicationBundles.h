#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// Application bundles on disk, as the file system and the bundle loader show them. Locations are
// paths such as "/Applications/Notes.app".
class ApplicationBundles {
 public:
  virtual ~ApplicationBundles() = default;

  // The application bundles directly inside `directory`, by name.
  virtual std::vector<std::string> applications(const std::string& directory) = 0;
  // The identifier of the bundle at `location`; none when there is no bundle there or it has no
  // identifier.
  virtual std::optional<std::string> bundleIdentifier(const std::string& location) = 0;
};

// The system's modal open panel, limited to applications.
class ApplicationChooser {
 public:
  virtual ~ApplicationChooser() = default;

  // Runs the panel, starting in `directory` and with `prompt` on its confirm button, until the
  // user confirms or cancels. The chosen location; none when cancelled or nothing was chosen.
  // Main thread.
  virtual std::optional<std::string> chooseApplication(const std::string& directory, const std::string& prompt) = 0;
};

}  // namespace tarnwick
