#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // One of the program's own windows, as its window framework knows it.
  struct OwnWindow {
    std::uint32_t number = 0;  // the window-server number
    std::string title{};
    bool miniaturized = false;
    bool canBecomeMain = true;  // false for panels
    friend bool operator==(const OwnWindow&, const OwnWindow&) = default;
  };
  // The program's windows, front to back. Main thread only.
  virtual std::vector<OwnWindow> windows() const = 0;
  // Deminiaturizes the window, activates the program ignoring other applications, and makes the
  // window key and orders it front; false when the program has no such window. Main thread only.
  virtual bool orderFrontWindow(std::uint32_t windowNumber) = 0;
};

}  // namespace tarnwick
