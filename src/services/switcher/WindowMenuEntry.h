#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/FrameworkStrings.h"
#include "services/windows/WindowAccess.h"

namespace tarnwick {

// What reading applications' Window menus needs of the platform, with the Window menu's title in
// the user's language looked up on first use and kept. Safe to share between threads.
class WindowMenuReader {
 public:
  WindowMenuReader(Accessibility& accessibility, FrameworkStrings& strings)
      : access_(accessibility), strings_(strings) {}
  WindowMenuReader(const WindowMenuReader&) = delete;
  WindowMenuReader& operator=(const WindowMenuReader&) = delete;

  const WindowAccess& access() const { return access_; }
  Accessibility& accessibility() const { return access_.accessibility(); }

  // The window framework's own title of the Window menu ("Window" in English).
  const std::string& localizedMenuTitle() const;

 private:
  WindowAccess access_;
  FrameworkStrings& strings_;
  mutable std::once_flag lookedUp_;
  mutable std::string localizedMenuTitle_;
};

// One window item of an application's Window menu: the items that bring a window forward.
// They let the window list hold windows that accessibility does not report, and let activation
// bring a window forward by pressing its item.
struct WindowMenuEntry {
  AXElement item;
  std::string title;         // the item's "AXTitle"; never empty
  bool minimized = false;    // marked "◆"
  bool checked = false;      // marked "✓"
  bool uniqueTitle = false;  // set by the window-list merge; always false as read

  friend bool operator==(const WindowMenuEntry&, const WindowMenuEntry&) = default;

  // The command a window's item sends.
  static constexpr const char* windowSelector = "makeKeyAndOrderFront:";

  // The window items of the application's Window menu, in menu order; empty when there are none
  // or when `cancelled` says the calling task was cancelled.
  static std::vector<WindowMenuEntry> entries(const WindowMenuReader& reader, const AXElement& app,
                                              const std::function<bool()>& cancelled = {});

  // Presses the item when it still is a window item with this title; whether the press succeeded.
  bool select(const WindowMenuReader& reader) const;

  // Presses the Window menu's fill command for `window`, only when the command is enabled, the
  // application is frontmost and `window` is its focused window; whether the press succeeded.
  static bool fill(const WindowMenuReader& reader, const AXElement& window, const AXElement& app);

 private:
  static std::vector<AXElement> children(const WindowMenuReader& reader, const AXElement& element);
  static std::vector<AXElement> windowMenus(const WindowMenuReader& reader, const AXElement& app);
  static bool isWindowCommand(const WindowMenuReader& reader, const AXElement& item);
};

}  // namespace tarnwick
