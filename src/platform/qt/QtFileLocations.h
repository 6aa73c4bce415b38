#pragma once

#include <filesystem>
#include <string>

#include "platform/FileLocations.h"

namespace tarnwick {

// The folders of this desktop, as Qt's standard paths name them: application support is the
// user's data folder ($XDG_DATA_HOME, usually ~/.local/share).
class QtFileLocations final : public FileLocations {
 public:
  // The file of a user-defaults domain ("<domain>.ini") in the user's configuration folder
  // ($XDG_CONFIG_HOME, usually ~/.config), where Qt's settings class keeps it.
  static std::filesystem::path userDefaultsFile(const std::string& domain);

  std::optional<std::filesystem::path> applicationSupportDirectory() const override;
  // The program runs without a bundle here.
  std::optional<std::string> mainBundleIdentifier() const override { return std::nullopt; }
};

}  // namespace tarnwick
