#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick {

// Where the program keeps its files, as the system names the places.
class FileLocations {
 public:
  virtual ~FileLocations() = default;

  // The user's application-support folder (it may not exist yet); none when the system names none.
  virtual std::optional<std::filesystem::path> applicationSupportDirectory() const = 0;
  // The program's bundle identifier; none when it runs without one.
  virtual std::optional<std::string> mainBundleIdentifier() const = 0;
};

}  // namespace tarnwick
