#pragma once

#include <filesystem>
#include <string>

#include "platform/FileLocations.h"

namespace tarnwick {

// The folders of this desktop, where Qt's standard paths put them: application support is the
// user's data folder ($XDG_DATA_HOME, usually ~/.local/share). They are named with the
// environment's own bytes, not through Qt's strings: a home whose name is not UTF-8 is the folder
// it names, not another one made of the replacement character.
class QtFileLocations final : public FileLocations {
 public:
  // The file of a user-defaults domain ("<domain>.ini") in the user's configuration folder
  // ($XDG_CONFIG_HOME, usually ~/.config), where Qt's settings class keeps it.
  static std::filesystem::path userDefaultsFile(const std::string& domain);

  // The user's runtime folder: $XDG_RUNTIME_DIR when it is a folder of the user's alone, else the
  // one Qt makes; empty when there is none.
  static std::filesystem::path runtimeFolder();

  std::optional<std::filesystem::path> applicationSupportDirectory() const override;
  // The program runs without a bundle here.
  std::optional<std::string> mainBundleIdentifier() const override { return std::nullopt; }
};

}  // namespace tarnwick
