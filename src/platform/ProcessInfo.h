#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

// The program's own process.
class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  virtual std::int32_t processIdentifier() const = 0;
  // Whether the program has a window with that window-server number that can become the main
  // window (its panels cannot). Main thread only.
  virtual bool windowCanBecomeMain(std::uint32_t windowNumber) const = 0;

  // Where the program's own bundle is ("/Applications/Tarnwick.app").
  virtual std::string bundleLocation() const = 0;
  // The path of a resource file the program carries ("privacy", "html"); none when it carries
  // no such file.
  virtual std::optional<std::string> resourceLocation(const std::string& name,
                                                      const std::string& extension) const = 0;
};

}  // namespace tarnwick
