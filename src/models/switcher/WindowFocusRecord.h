#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Accessibility.h"

namespace tarnwick {

// One window the user focused, as the focus history remembers it.
struct WindowFocusRecord {
  std::int32_t pid = 0;
  std::optional<AXElement> element;
  std::string title;
  std::optional<std::uint32_t> windowID;  // the window-server number; none when unreadable

  // Whether both name the same window of one application: by number when both have one, else
  // by element when both have one, else by title.
  bool denotesSameWindow(const WindowFocusRecord& other) const {
    if (pid != other.pid) return false;
    if (windowID && other.windowID) return *windowID == *other.windowID;
    if (element && other.element) return *element == *other.element;
    return title == other.title;
  }

  friend bool operator==(const WindowFocusRecord&, const WindowFocusRecord&) = default;
};

}  // namespace tarnwick
