#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"

namespace tarnwick {

// One display in the space where accessibility reports and accepts window positions: global
// top-left coordinates, the origin at the top-left corner of the first display, y growing
// downward (a display above the first has negative y, one to its left negative x).
struct DisplayBounds {
  Rect full;    // the whole display
  Rect usable;  // without the menu bar and the Dock

  // Every display, in the system's order. Reads the screen list, so main thread only.
  static std::vector<DisplayBounds> current(Screens& screens);

  // The display whose full rectangle the window frame overlaps most. Ties, and a window that
  // meets no display, go to the display listed first; none only when there is no display.
  static std::optional<DisplayBounds> best(const Rect& frame,
                                           const std::vector<DisplayBounds>& displays);

  friend bool operator==(const DisplayBounds&, const DisplayBounds&) = default;
};

// What the running application that owns a window tells about itself; either may be missing.
struct ApplicationNames {
  std::optional<std::string> bundleIdentifier;
  std::optional<std::string> localizedName;
};

// Accessibility operations on windows, shared by the window snapper and the window switcher.
// They keep no state apart from the one-time lookup of the window-number entry point, may run on
// any thread, and report no errors: a step that fails gives none, false or an empty title.
class WindowAccess {
 public:
  explicit WindowAccess(Accessibility& accessibility) : accessibility_(accessibility) {}
  WindowAccess(const WindowAccess&) = delete;
  WindowAccess& operator=(const WindowAccess&) = delete;

  Accessibility& accessibility() const { return accessibility_; }

  // The attribute's value when it reads and is itself an element ("AXFocusedWindow", "AXMenuBar").
  std::optional<AXElement> element(const AXElement& element, const std::string& attribute) const;

  // "AXPosition" and "AXSize" as one rectangle; none when either fails to read or convert.
  std::optional<Rect> frame(const AXElement& window) const;

  // Writes size, position and, unless the window took the size exactly, the size once more.
  // True means the writes were accepted, not that the window ended with that frame.
  bool setFrame(const Rect& target, const AXElement& window) const;

  // The window's "AXTitle" (empty when it is not a readable string) with the application's own
  // name taken off where that application is the browser that appends it.
  std::string windowTitle(const AXElement& window,
                          const std::optional<ApplicationNames>& app) const;

  static std::string documentTitle(const std::string& title,
                                   const std::optional<std::string>& bundleID,
                                   const std::optional<std::string>& appName);

  // The system's "_AXUIElementGetWindow", looked up once by name (safe under concurrent first
  // use) and kept, missing or not.
  const Accessibility::GetWindowFunction& readWindowID() const;

  // A window element's window-server number: only when the entry point exists, answers success
  // and gives a number other than 0.
  std::optional<std::uint32_t> windowNumber(const AXElement& window) const;

 private:
  Accessibility& accessibility_;
  mutable std::once_flag lookedUp_;
  mutable Accessibility::GetWindowFunction readWindowID_;
};

}  // namespace tarnwick
