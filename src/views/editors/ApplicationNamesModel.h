#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class Workspace;

// What the system knows of an application by its bundle identifier: whether it runs, and where
// it is installed. The settings pages name applications with it; tests answer from a table.
class ApplicationDirectory {
 public:
  struct Running {
    std::optional<std::string> localizedName;
    std::optional<std::string> location;  // the running bundle's path
  };

  virtual ~ApplicationDirectory() = default;

  // The first running application with the identifier; none when none runs.
  virtual std::optional<Running> firstRunning(const std::string& bundle) = 0;
  // The path of the installed application with the identifier; none when none is installed.
  virtual std::optional<std::string> installedLocation(const std::string& bundle) = 0;
};

// The directory as the platform's workspace answers it, asked afresh each time.
class PlatformApplicationDirectory final : public ApplicationDirectory {
 public:
  explicit PlatformApplicationDirectory(Workspace& workspace) : workspace_(workspace) {}

  std::optional<Running> firstRunning(const std::string& bundle) override;
  std::optional<std::string> installedLocation(const std::string& bundle) override;

 private:
  Workspace& workspace_;
};

// The file name of a bundle path without its extension: "Terminal" for
// "/System/Applications/Utilities/Terminal.app".
std::string bundleFileName(std::string_view location);

// The display name of an application: the running one's own name, else its bundle's file name,
// else the installed bundle's file name, else the identifier itself.
std::string applicationName(const std::string& bundle, ApplicationDirectory& directory);

}  // namespace tarnwick
