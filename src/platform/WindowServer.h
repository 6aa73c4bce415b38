#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/PlistValue.h"

namespace tarnwick {

// Options of a window-list request, with the window server's values.
namespace WindowListOption {
inline constexpr std::uint32_t onScreenOnly = 1;
inline constexpr std::uint32_t includingWindow = 8;  // only the window given as relative
inline constexpr std::uint32_t excludeDesktopElements = 16;
}  // namespace WindowListOption

// Keys of a window description.
namespace WindowKey {
inline constexpr std::string_view number = "kCGWindowNumber";      // integer
inline constexpr std::string_view ownerPID = "kCGWindowOwnerPID";  // integer
inline constexpr std::string_view bounds = "kCGWindowBounds";  // dictionary, see rectFromDictionary
inline constexpr std::string_view name = "kCGWindowName";      // string; absent when untitled
inline constexpr std::string_view layer = "kCGWindowLayer";    // integer; 0 for ordinary windows
inline constexpr std::string_view alpha = "kCGWindowAlpha";    // number from 0 to 1
inline constexpr std::string_view isOnscreen = "kCGWindowIsOnscreen";  // Boolean; absent when off
}  // namespace WindowKey

// A rectangle's dictionary form ("X", "Y", "Width", "Height"), as window bounds come; none when
// a member is missing or not a number.
std::optional<Rect> rectFromDictionary(const PlistValue& value);
PlistValue dictionaryFromRect(const Rect& rect);

// The window server: its list of windows, and the Spaces functions that are looked up by name
// and may be missing. Calls may be made from any thread.
class WindowServer {
 public:
  virtual ~WindowServer() = default;

  // The windows' descriptions, front to back (an array of dictionaries keyed by WindowKey),
  // relative to no window when `relativeToWindow` is 0. None when the server gives no list.
  virtual std::optional<PlistValue> copyWindowInfo(std::uint32_t options,
                                                   std::uint32_t relativeToWindow) = 0;
  // The descriptions of exactly the given windows, in that order; windows it does not know are
  // left out.
  virtual std::optional<PlistValue> createDescriptionFromArray(
      const std::vector<std::uint32_t>& windows) = 0;

  // "CGSMainConnectionID": the program's connection to the window server.
  using MainConnectionID = std::function<std::int32_t()>;
  // "CGSCopyManagedDisplaySpaces": one dictionary per display, with its "Spaces" (dictionaries
  // with "id64" and "type", 0 for a desktop and 4 for a full-screen Space) and its
  // "Current Space".
  using CopyManagedDisplaySpaces =
      std::function<std::optional<PlistValue>(std::int32_t connection)>;
  // "CGSCopySpacesForWindows": the ids of the Spaces the listed windows are on; mask 7 asks for
  // all of them.
  using CopySpacesForWindows = std::function<std::optional<PlistValue>(
      std::int32_t connection, std::int32_t mask, const PlistValue& windows)>;
  // "CGSCopyWindowsWithOptionsAndTags": the numbers of the windows on the listed Spaces.
  using CopyWindowsWithOptionsAndTags = std::function<std::optional<PlistValue>(
      std::int32_t connection, std::int32_t owner, const PlistValue& spaces, std::int32_t options,
      std::uint64_t* setTags, std::uint64_t* clearTags)>;

  // Each looks its function up by name among the loaded images; empty when the system has none.
  virtual MainConnectionID lookupMainConnectionID() = 0;
  virtual CopyManagedDisplaySpaces lookupCopyManagedDisplaySpaces() = 0;
  virtual CopySpacesForWindows lookupCopySpacesForWindows() = 0;
  virtual CopyWindowsWithOptionsAndTags lookupCopyWindowsWithOptionsAndTags() = 0;

  // Process fronting, looked up by name like the Spaces functions; either may be missing.
  // "GetProcessForPID": the process serial number of a process id; 0 on success.
  using GetProcessForPID = std::function<std::int32_t(std::int32_t pid, std::uint64_t* psn)>;
  // "_SLPSSetFrontProcessWithOptions": brings the process to the front with one of its windows
  // (on its Space); the switcher passes the options 0x200. 0 on success.
  using SetFrontProcessWithOptions = std::function<std::int32_t(
      const std::uint64_t* psn, std::uint32_t window, std::uint32_t options)>;
  virtual GetProcessForPID lookupGetProcessForPID() = 0;
  virtual SetFrontProcessWithOptions lookupSetFrontProcessWithOptions() = 0;
};

}  // namespace tarnwick
