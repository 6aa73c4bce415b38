// Bringing a chosen window to the front (SwitchWindowControl::activate) and the window server's
// road there (WindowFronting).

#include "services/switcher/WindowActivation.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/runtime/MainThreadHop.h"
#include "services/switcher/SwitchWindowControl.h"

namespace tarnwick {

void WindowFronting::lookUp() const {
  std::call_once(lookedUp_, [this] {
    lookupProcess_ = server_.lookupGetProcessForPID();
    frontWindow_ = server_.lookupSetFrontProcessWithOptions();
  });
}

std::optional<PlistValue> WindowFronting::description(std::uint32_t window,
                                                      std::int32_t pid) const {
  const auto list = server_.copyWindowInfo(WindowListOption::includingWindow, window);
  if (!list || !list->array()) return std::nullopt;
  for (const PlistValue& entry : *list->array()) {
    const PlistValue* owner = entry.member(WindowKey::ownerPID);
    if (owner && owner->integer<std::int32_t>() == pid) return entry;
  }
  return std::nullopt;
}

bool WindowFronting::focus(std::uint32_t window, std::int32_t pid) const {
  lookUp();
  if (!lookupProcess_ || !frontWindow_) return false;
  std::uint64_t psn = 0;
  if (lookupProcess_(pid, &psn) != 0) return false;
  return frontWindow_(&psn, window, kFrontOptions) == 0;
}

namespace {

using std::chrono::milliseconds;

// Each delay counts from the end of the step before; a window on another Space takes longer.
constexpr std::array<milliseconds, 3> kSameSpacePolls = {milliseconds(60), milliseconds(120),
                                                         milliseconds(220)};
constexpr std::array<milliseconds, 4> kAcrossSpacesPolls = {milliseconds(180), milliseconds(240),
                                                            milliseconds(430), milliseconds(450)};
constexpr const char* kCheckMark = "\u2713";

// One activation: the window, what it reads of the system and how it learns of cancellation.
class Activation {
 public:
  Activation(const SwitchWindow& window, const WindowCatalog& catalog, const CancelCheck& cancelled)
      : window_(window),
        catalog_(catalog),
        ax_(catalog.accessibility()),
        access_(catalog.access()),
        cancelled_(cancelled),
        number_(window.windowNumber()) {}

  bool run() {
    const std::int32_t pid = window_.app.pid;
    if (terminated() || cancelled()) return false;
    Scheduler& scheduler = catalog_.scheduler();
    if (catalog_.isOwn(pid)) {
      return runOnMainAndWait(scheduler, [this] { return selectOwnWindow(); }).value_or(false);
    }

    const AXElement app = catalog_.applicationElement(pid);
    const bool acrossSpaces = window_.fullScreen ||
                              (window_.surface && !window_.surface->onScreen) || !window_.element;
    const auto startFront = frontmostPID();
    if (!startFront || cancelled()) return false;
    if (!ownsWindow()) return false;
    if (const auto running = catalog_.workspace().runningApplication(pid);
        running && running->hidden) {
      catalog_.workspace().unhideApplication(pid);
    }
    requestFocus(app, acrossSpaces, false);

    const auto polls =
        acrossSpaces
            ? std::vector<milliseconds>(kAcrossSpacesPolls.begin(), kAcrossSpacesPolls.end())
            : std::vector<milliseconds>(kSameSpacePolls.begin(), kSameSpacePolls.end());
    for (std::size_t i = 0; i < polls.size(); ++i) {
      if (!scheduler.pause(polls[i])) return false;  // the program is quitting
      if (terminated() || cancelled()) return false;
      if (isFocusedOnScreen(app)) return true;
      if (i != 1) continue;
      // One more attempt, unless the user went to another application meanwhile.
      const auto front = frontmostPID();
      if (!front || cancelled()) return false;
      if (*front != *startFront && *front != std::optional<std::int32_t>(pid)) return false;
      requestFocus(app, acrossSpaces, true);
    }
    return false;
  }

 private:
  bool cancelled() const { return cancelled_ && cancelled_(); }
  bool terminated() const {
    const auto running = catalog_.workspace().runningApplication(window_.app.pid);
    return !running || running->terminated;
  }

  // The front application's process id, read on the main thread; none when the program quits
  // meanwhile (the inner none: no front application).
  std::optional<std::optional<std::int32_t>> frontmostPID() const {
    Workspace& workspace = catalog_.workspace();
    return runOnMainAndWait(catalog_.scheduler(), [&workspace]() -> std::optional<std::int32_t> {
      const auto front = workspace.frontmostApplication();
      return front ? std::optional<std::int32_t>(front->pid) : std::nullopt;
    });
  }

  std::optional<bool> readBool(const AXElement& element, const char* attribute) const {
    const AXAttributeRead read = ax_.copyAttributeValue(element, attribute);
    if (read.error != AXError::success || !read.value) return std::nullopt;
    return read.value->boolean();
  }

  // The window still exists for its application: the window server or its element says so.
  bool ownsWindow() const {
    if (!number_) return true;
    if (catalog_.fronting().description(*number_, window_.app.pid)) return true;
    return window_.element && access_.windowNumber(*window_.element) == number_;
  }

  // The element to act on: on a retry the application's window of that number, found afresh.
  std::optional<AXElement> currentElement(const AXElement& app, bool retry) const {
    if (retry && number_) {
      const AXAttributeRead read = ax_.copyAttributeValue(app, "AXWindows");
      if (read.error == AXError::success && read.value && read.value->array()) {
        for (const AXValue& value : *read.value->array()) {
          if (const AXElement* element = value.element();
              element && access_.windowNumber(*element) == number_) {
            return *element;
          }
        }
      }
    }
    return window_.element;
  }

  bool selectMenuEntry() const {
    return window_.menuEntry && window_.menuEntry->select(catalog_.menus());
  }

  // One attempt: unminimize, front the application (through the Window menu, the window server
  // or accessibility), then make the window main and raise it, or choose its Window-menu item.
  void requestFocus(const AXElement& app, bool acrossSpaces, bool retry) {
    if (cancelled()) return;
    const std::optional<AXElement> element = currentElement(app, retry);
    if (element && readBool(*element, "AXMinimized") == true)
      ax_.setAttributeValue(*element, "AXMinimized", AXValue(false));
    if (cancelled()) return;

    bool frontedByAccessibility = false;
    bool fronted = false;
    if (acrossSpaces && !retry && window_.menuEntry) {
      if (readBool(app, "AXFrontmost") != true)
        ax_.setAttributeValue(app, "AXFrontmost", AXValue(true));
      if (!cancelled() && selectMenuEntry()) return;
    }
    if (acrossSpaces || retry) {
      fronted = number_ && catalog_.fronting().description(*number_, window_.app.pid) &&
                catalog_.fronting().focus(*number_, window_.app.pid);
    }
    if (!fronted) {
      frontedByAccessibility = true;
      if (readBool(app, "AXFrontmost") != true &&
          ax_.setAttributeValue(app, "AXFrontmost", AXValue(true)) != AXError::success) {
        catalog_.workspace().activateApplication(window_.app.pid);
      }
    }
    if (cancelled()) return;

    if (element && ax_.copyAttributeValue(*element, "AXRole").error == AXError::success) {
      ax_.setAttributeValue(*element, "AXMain", AXValue(true));
      const bool raised = ax_.performAction(*element, "AXRaise") == AXError::success;
      if (raised && !retry && !(acrossSpaces && frontedByAccessibility)) return;
    }
    if (cancelled()) return;

    if (!window_.menuEntry || selectMenuEntry()) return;
    if (!retry || !window_.menuEntry->uniqueTitle) return;
    // The item may have been rebuilt since the list was loaded: find it again by its title.
    std::vector<WindowMenuEntry> same;
    for (WindowMenuEntry& entry : WindowMenuEntry::entries(catalog_.menus(), app, cancelled_)) {
      if (entry.title == window_.windowTitle) same.push_back(std::move(entry));
    }
    if (same.size() == 1 && !cancelled()) same.front().select(catalog_.menus());
  }

  // The application is in front, its focused window is this one, and that window is on screen.
  bool isFocusedOnScreen(const AXElement& app) const {
    if (readBool(app, "AXFrontmost") != true) return false;
    const auto focused = access_.element(app, "AXFocusedWindow");
    if (!focused) return false;

    const auto focusedNumber = number_ ? access_.windowNumber(*focused) : std::nullopt;
    if (number_ && focusedNumber) {
      if (*focusedNumber != *number_) return false;
    } else if (window_.element) {
      if (!(*window_.element == *focused)) return false;
    } else {
      if (access_.windowTitle(*focused, WindowCatalog::names(window_.app)) != window_.windowTitle)
        return false;
      // A title the menu lists twice is this window only when its item is checked.
      if (window_.menuEntry && !window_.menuEntry->uniqueTitle) {
        const AXAttributeRead mark = ax_.copyAttributeValue(window_.menuEntry->item,
                                                            "AXMenuItemMarkChar");
        if (mark.error != AXError::success || !mark.value || !mark.value->string() ||
            *mark.value->string() != kCheckMark) {
          return false;
        }
      }
    }

    if (number_) {
      if (const auto description = catalog_.fronting().description(*number_, window_.app.pid)) {
        const PlistValue* onScreen = description->member(WindowKey::isOnscreen);
        return onScreen && onScreen->boolean() && *onScreen->boolean();
      }
    }
    const AXAttributeRead windows = ax_.copyAttributeValue(app, "AXWindows");
    if (windows.error != AXError::success || !windows.value || !windows.value->array())
      return false;
    const auto& list = *windows.value->array();
    return std::any_of(list.begin(), list.end(), [&focused](const AXValue& value) {
      return value.element() && *value.element() == *focused;
    });
  }

  // The program's own window, ordered front directly. Main thread.
  bool selectOwnWindow() const {
    if (cancelled()) return false;
    ProcessInfo& process = catalog_.process();
    std::optional<std::uint32_t> chosen;
    int candidates = 0;
    for (const ProcessInfo::OwnWindow& own : process.windows()) {
      if (!own.canBecomeMain) continue;
      const bool matches = number_ ? own.number == *number_ : own.title == window_.windowTitle;
      if (!matches) continue;
      ++candidates;
      chosen = own.number;
    }
    if (candidates != 1) return false;
    return process.orderFrontWindow(*chosen);
  }

  const SwitchWindow& window_;
  const WindowCatalog& catalog_;
  Accessibility& ax_;
  const WindowAccess& access_;
  const CancelCheck& cancelled_;
  const std::optional<std::uint32_t> number_;
};

}  // namespace

bool SwitchWindowControl::activate(const SwitchWindow& window, const CancelCheck& cancelled) const {
  return Activation(window, catalog_, cancelled).run();
}

}  // namespace tarnwick
