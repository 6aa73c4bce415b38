// The simulated accessibility: elements resolved against the world, writes, actions and the
// changes they make over time. Reads are in SimAccessibilityRead.cpp, observers in
// SimAccessibilityObservers.cpp.

#include "platform/sim/SimAccessibility.h"

#include <algorithm>
#include <limits>
#include <set>

#include "platform/sim/SimAccessibilityElements.h"

namespace tarnwick {

using namespace simax;

namespace {

// What a window answers to; writable are those accessibility writes unless the window says not.
const std::set<std::string> kWindowAttributes = {
    "AXRole",      "AXSubrole",    "AXTitle", "AXPosition", "AXSize",
    "AXMinimized", "AXFullScreen", "AXMain",  "AXFocused",  "AXCloseButton"};
const std::set<std::string> kWritableWindowAttributes = {"AXPosition", "AXSize", "AXMinimized",
                                                         "AXFullScreen", "AXMain"};

// Displays in top-left global coordinates, as accessibility places windows.
struct TopLeftDisplay {
  // Overlap with a window is measured on the full frame, while the fill command uses the usable
  // one.
  Rect full;
  Rect usable;
};

// The top edge of the first display is the zero line for all of them. With a first display from y
// 0 to 900, a visible frame reaching up to 875 starts at 900 - 875 = 25, and a display above it
// reaching up to 1980 starts at 900 - 1980 = -1080. The order is kept, as displayOf() prefers
// earlier displays.
std::vector<TopLeftDisplay> topLeftDisplays(const std::vector<SimDisplay>& displays) {
  std::vector<TopLeftDisplay> list;
  if (displays.empty()) return list;
  const double top = displays.front().frame.maxY();
  auto flip = [top](const Rect& r) { return Rect{{r.minX(), top - r.maxY()}, r.size}; };
  for (const SimDisplay& display : displays) list.push_back({flip(display.frame), flip(display.visibleFrame)});
  return list;
}

// The display a window overlaps most; the first one on ties and when it meets none.
std::optional<TopLeftDisplay> displayOf(const Rect& frame, const std::vector<SimDisplay>& displays) {
  const auto list = topLeftDisplays(displays);
  if (list.empty()) return std::nullopt;
  auto area = [&frame](const TopLeftDisplay& d) {
    const Rect overlap = frame.intersection(d.full);
    return overlap.size.width * overlap.size.height;
  };
  const TopLeftDisplay* best = &list.front();
  for (const TopLeftDisplay& d : list) {
    if (area(d) > area(*best)) best = &d;
  }
  return *best;
}

constexpr std::size_t kCallLogLimit = 10000;

}  // namespace

// Where the fill command puts the focused window.
struct SimAccessibility::FillPlan {
  // The plan is made under the world's lock but used after it, perhaps much later, so it names the
  // window by number instead of pointing to it.
  std::uint32_t number = 0;
  Rect frame;
  double settleDelay = 0;
};

SimAccessibility::SimAccessibility(SimWorldCore& world, const SimScene& scene,
                                   SimSceneChanges& changes, const SimPermissionState& permissions)
    : world_(world), scene_(scene), changes_(changes), permissions_(permissions) {}

SimAccessibility::~SimAccessibility() = default;

// Nothing is looked up here: an element can be made for any pid, and a call on it fails in
// deliver() when no such application is alive.
AXElement SimAccessibility::application(std::int32_t pid) { return AXElement(pid, token(Kind::application, 0)); }

AXElement SimAccessibility::windowElement(std::int32_t pid, std::uint32_t number) const {
  return AXElement(pid, token(Kind::window, number));
}

// The part every logged call goes through first: permission, a live application, then the wait for
// its answer. Success says only that the application answered; callers resolve the element
// afterwards, since the world may have changed during the wait.
AXError SimAccessibility::deliver(const AXElement& element) {
  double delay = 0;
  {
    const auto locked = world_.lock();
    if (!permissions_.permissions(locked).accessibility) return AXError::apiDisabled;
    const SimApplication* app = liveApplication(scene_, locked, element.pid());
    if (!app) return AXError::cannotComplete;
    // An application that does not answer gets an endless delay, which exceeds any finite timeout
    // and so takes the same path as one that is too slow.
    delay = app->answers ? app->answerDelay : std::numeric_limits<double>::infinity();
  }
  const double timeout = element.messagingTimeout() > 0 ? element.messagingTimeout() : kDefaultMessagingTimeout;
  Scheduler& scheduler = world_.scheduler();
  // A call made on the main thread answers at once: the virtual clock cannot move under it.
  if (delay > timeout) {
    // The caller waits for the timeout, not for the whole delay: with an answer delay of 3 seconds
    // and a timeout of 1, it fails after 1. A cancelled pause needs no check, as the result is the
    // same.
    if (!scheduler.isMainThread()) (void)scheduler.pause(seconds(timeout));
    return AXError::cannotComplete;
  }
  // A delay equal to the timeout gets here and is still answered.
  if (delay > 0 && !scheduler.isMainThread() && !scheduler.pause(seconds(delay))) {
    return AXError::cannotComplete;  // the program is shutting down
  }
  return AXError::success;
}

// Called once the result is known, with the start time taken before the wait. The log is thus in
// order of completion: a call started at 0 that takes 2 seconds comes after one started at 1 and
// answered at once.
void SimAccessibility::record(TimePoint start, SimAXCall::Kind kind, const AXElement& element,
                              const std::string& name, AXError result) {
  SimAXCall call{start, kind, element, std::nullopt, name, world_.scheduler().isMainThread(),
                 result};
  // Set for window elements alone; a close button or a Window-menu item also resolves to a window,
  // but its call is logged without the number.
  if (kindOf(element.token()) == Kind::window) call.window = static_cast<std::uint32_t>(lowOf(element.token()));
  const auto locked = world_.lock();
  // A full log loses its older half in one go, 5000 of 10000 calls, so the remaining ones are not
  // shifted on every new call. Tests that count calls must clear the log before it gets that far.
  if (calls_.size() >= kCallLogLimit) calls_.erase(calls_.begin(), calls_.begin() + kCallLogLimit / 2);
  calls_.push_back(std::move(call));
}

AXAttributeRead SimAccessibility::copyAttributeValue(const AXElement& element, const std::string& attribute) {
  const TimePoint start = world_.scheduler().now();
  AXAttributeRead result;
  result.error = deliver(element);
  // Read after the wait, so the value is the one at the time of the answer, not at the time of the
  // call.
  if (result.error == AXError::success) result = read(element, attribute);
  record(start, SimAXCall::Kind::read, element, attribute, result.error);
  return result;
}

AXError SimAccessibility::setAttributeValue(const AXElement& element, const std::string& attribute,
                                            const AXValue& value) {
  const TimePoint start = world_.scheduler().now();
  AXError result = deliver(element);
  if (result == AXError::success) result = write(element, attribute, value);
  record(start, SimAXCall::Kind::write, element, attribute, result);
  return result;
}

AXError SimAccessibility::performAction(const AXElement& element, const std::string& action) {
  const TimePoint start = world_.scheduler().now();
  AXError result = deliver(element);
  if (result == AXError::success) result = act(element, action);
  record(start, SimAXCall::Kind::action, element, action, result);
  return result;
}

// An element carries only a pid and a token, so it is looked up anew for each use and gives
// nothing once its target has gone. The result points into the scene and is good only while the
// caller holds the lock; write() therefore copies the window, and act() takes out the values it
// needs.
std::optional<Target> SimAccessibility::resolve(const SimLocked& locked,
                                                const AXElement& element) const {
  Target target;
  target.app = liveApplication(scene_, locked, element.pid());
  if (!target.app) return std::nullopt;
  target.kind = kindOf(element.token());
  // What these bits mean depends on the kind: a window number, a menu index, or a menu index
  // packed above an item index or a window number.
  const std::uint64_t low = lowOf(element.token());
  const auto& menus = target.app->menus;
  switch (target.kind) {
    case Kind::application:
      if (low != 0) return std::nullopt;
      break;
    case Kind::window:
    case Kind::closeButton:
      target.window = findWindow(*target.app, static_cast<std::uint32_t>(low));
      // A window left out of accessibility cannot be reached as an element, nor can its close
      // button, although the scene has it.
      if (!target.window || !target.window->inAccessibility) return std::nullopt;
      if (target.kind == Kind::closeButton &&
          target.window->unsupportedAttributes.count("AXCloseButton")) {
        return std::nullopt;
      }
      break;
    case Kind::menuBar:
      if (low != 0 || menus.empty()) return std::nullopt;
      break;
    case Kind::barItem:
    case Kind::menu:
      // A bar item and the menu under it share one index; the kind alone tells them apart. Menus
      // can change after an element was made, hence the range check.
      if (low >= menus.size()) return std::nullopt;
      target.menuIndex = low;
      target.menu = &menus[low];
      break;
    case Kind::menuItem: {
      // The item index takes the low 24 bits and the menu index those above: 0x2000005 is item 5
      // of menu 2.
      const std::size_t menu = low >> 24;
      const std::size_t item = low & 0xFFFFFF;
      if (menu >= menus.size() || item >= menus[menu].items.size()) return std::nullopt;
      target.menuIndex = menu;
      target.menu = &menus[menu];
      target.item = &menus[menu].items[item];
      break;
    }
    case Kind::windowItem: {
      // A window number needs a full 32 bits, so the menu index sits higher than for plain items:
      // 0x100000007 is window 7 in menu 1.
      const std::size_t menu = low >> 32;
      if (menu >= menus.size() || !menus[menu].listsWindows) return std::nullopt;
      target.menuIndex = menu;
      target.menu = &menus[menu];
      target.window = findWindow(*target.app, static_cast<std::uint32_t>(low & 0xFFFFFFFF));
      // Existence is enough here. A window that accessibility leaves out can still be chosen from
      // the Window menu, unlike in the window case above.
      if (!target.window) return std::nullopt;
      break;
    }
    default:
      return std::nullopt;
  }
  return target;
}

// The window's state is judged as it is when the write arrives, and the change is asked for with
// the lock released. Success means that the write was accepted, not that anything has changed: the
// change may come later, or not at all.
AXError SimAccessibility::write(const AXElement& element, const std::string& attribute,
                                const AXValue& v) {
  const std::int32_t pid = element.pid();
  Kind kind = Kind::application;
  std::optional<SimWindow> target;  // a copy: the write acts after the lock is released
  {
    const auto locked = world_.lock();
    const auto resolved = resolve(locked, element);
    if (!resolved) return AXError::invalidUIElement;
    kind = resolved->kind;
    if (kind == Kind::window) target = *resolved->window;
  }

  if (kind == Kind::application) {
    if (attribute != "AXFrontmost") return AXError::attributeUnsupported;
    const auto front = v.boolean();
    if (!front) return AXError::illegalArgument;
    // Writing false is accepted and does nothing; an application cannot be sent back this way.
    if (*front) changes_.setFrontApplication(pid, SimActivation::allWindows);
    return AXError::success;
  }
  if (kind != Kind::window) return AXError::attributeUnsupported;

  const SimWindow& w = *target;
  const std::uint32_t number = w.number;
  // A read-only attribute gives the same error as one the window lacks; isAttributeSettable() is
  // what tells them apart.
  if (w.unsupportedAttributes.count(attribute) || w.readOnlyAttributes.count(attribute)) {
    return AXError::attributeUnsupported;
  }

  if (attribute == "AXPosition" || attribute == "AXSize") {
    const auto origin = attribute == "AXPosition" ? v.point() : std::nullopt;
    const auto size = attribute == "AXSize" ? v.size() : std::nullopt;
    // Only the form that fits the attribute was asked for above, so a size written to AXPosition
    // ends here.
    if (!origin && !size) return AXError::illegalArgument;
    if (w.refusesFrameWrites) return AXError::cannotComplete;
    // A window in full screen takes the write and stays as it is.
    if (w.fullScreen) return AXError::success;
    // The write succeeds before the frame changes, so a read within the settle delay still gives
    // the old frame. Everything is captured by value because the window copy is gone by then.
    later(w.settleDelay, [this, pid, number, origin, size] { moveWindow(pid, number, origin, size); });
    return AXError::success;
  }
  if (attribute == "AXMinimized") {
    const auto minimized = v.boolean();
    if (!minimized) return AXError::illegalArgument;
    if (*minimized) {
      changes_.minimizeWindow(pid, number);
    } else if (w.minimized) {
      // A window coming back from the Dock is ordered front.
      changes_.raiseWindow(pid, number, SimMinimized::restored);
    }
    return AXError::success;
  }
  if (attribute == "AXFullScreen") {
    const auto fullScreen = v.boolean();
    if (!fullScreen) return AXError::illegalArgument;
    if (*fullScreen && !w.fullScreen) changes_.setFullScreen(pid, number, true);
    // A window that keeps full screen accepts the write and stays as it is. Leaving takes the exit
    // delay, while entering is asked for at once.
    if (!*fullScreen && w.fullScreen && !w.keepsFullScreen) {
      later(w.fullScreenExitDelay,
            [this, pid, number] { changes_.setFullScreen(pid, number, false); });
    }
    return AXError::success;
  }
  if (attribute == "AXMain") {
    const auto main = v.boolean();
    if (!main) return AXError::illegalArgument;
    if (*main) raise(pid, number);
    return AXError::success;
  }
  return AXError::attributeUnsupported;
}

// What the action needs is gathered under the lock, and the action itself is carried out after it
// is released.
AXError SimAccessibility::act(const AXElement& element, const std::string& action) {
  const std::int32_t pid = element.pid();
  Kind kind = Kind::application;
  std::uint32_t number = 0;
  bool pressable = false;
  std::optional<FillPlan> fill;
  {
    const auto locked = world_.lock();
    const auto target = resolve(locked, element);
    if (!target) return AXError::invalidUIElement;
    kind = target->kind;
    if (target->window) number = target->window->number;
    if (kind == Kind::menuItem) {
      // A disabled item and one set to fail look the same to the caller: both answer
      // cannotComplete.
      pressable = target->item->enabled && !target->item->pressFails;
      if (pressable && target->item->identifier == kFillCommand)
        fill = fillPlan(locked, *target->app);
    }
  }
  switch (kind) {
    case Kind::window:
      if (action != "AXRaise") return AXError::actionUnsupported;
      raise(pid, number);
      return AXError::success;
    case Kind::menuItem:
      if (action != "AXPress") return AXError::actionUnsupported;
      if (!pressable) return AXError::cannotComplete;
      if (fill) {
        // The target frame was fixed at the press; a display change during the settle delay does
        // not alter it.
        later(fill->settleDelay, [this, pid, plan = *fill] {
          moveWindow(pid, plan.number, plan.frame.origin, plan.frame.size);
        });
      }
      // Other enabled items, and the fill command when there is no plan, also report success but
      // move nothing.
      return AXError::success;
    case Kind::windowItem:
      if (action != "AXPress") return AXError::actionUnsupported;
      // The system goes to the window's Space when its Window-menu item is chosen.
      changes_.showWindowSpace(pid, number);
      raise(pid, number);
      return AXError::success;
    case Kind::closeButton:
      if (action != "AXPress") return AXError::actionUnsupported;
      changes_.closeWindow(pid, number);
      return AXError::success;
    default:
      return AXError::actionUnsupported;
  }
}

// `settable` is written only when the result is success; on an error the caller's value stays as
// it was.
AXError SimAccessibility::isAttributeSettable(const AXElement& element,
                                              const std::string& attribute, bool& settable) {
  const TimePoint start = world_.scheduler().now();
  AXError result = deliver(element);
  if (result == AXError::success) {
    const auto locked = world_.lock();
    const auto target = resolve(locked, element);
    if (!target) {
      result = AXError::invalidUIElement;
    } else if (target->kind == Kind::window) {
      const SimWindow& w = *target->window;
      // An attribute no window has is an error, while a known one that cannot be written is a
      // success with false: AXTitle answers false.
      if (w.unsupportedAttributes.count(attribute) || !kWindowAttributes.count(attribute)) {
        result = AXError::attributeUnsupported;
      } else {
        settable = kWritableWindowAttributes.count(attribute) &&
                   !w.readOnlyAttributes.count(attribute);
      }
    } else {
      // Elements other than windows do not report unknown attributes; they simply answer false.
      settable = target->kind == Kind::application && attribute == "AXFrontmost";
    }
  }
  record(start, SimAXCall::Kind::settable, element, attribute, result);
  return result;
}

void SimAccessibility::later(double delaySeconds, std::function<void()> change) {
  // Written this way round so that a NaN delay also counts as none. The change then runs on the
  // calling thread before this returns, so callers must have released the world's lock.
  if (!(delaySeconds > 0)) {
    change();
    return;
  }
  // The world changes on the main thread, where it is also torn down, so a change never runs
  // while this object is being destroyed.
  world_.scheduler().main().postAfter(seconds(delaySeconds), lifetime_.guard(std::move(change)));
}

// The window is looked up again by number, because it may have closed or gone into full screen
// since the move was asked for; the move is then dropped.
void SimAccessibility::moveWindow(std::int32_t pid, std::uint32_t number, std::optional<Point> origin,
                                  std::optional<Size> size) {
  changes_.updateApplication(pid, [&](SimApplication& app) {
    SimWindow* w = findWindow(app, number);
    if (!w || w->fullScreen) return;
    if (origin) w->frame.origin = *origin;
    // A window that cannot be resized still takes the new origin, so the fill command moves it
    // without changing its size.
    if (size && w->resizable) {
      // Each side is held to its own minimum: 200 by 900 asked of a window with a minimum of 400
      // by 300 gives 400 by 900.
      w->frame.size = {std::max(size->width, w->minimumSize.width), std::max(size->height, w->minimumSize.height)};
    }
  });
}

std::optional<SimAccessibility::FillPlan> SimAccessibility::fillPlan(
    const SimLocked& locked, const SimApplication& app) const {
  const SimWindow* w = keyWindow(app, scene_.displays(locked));
  if (!w || w->fullScreen) return std::nullopt;
  // A frame set for the application wins; otherwise the usable area of the display the window
  // overlaps most is taken.
  std::optional<Rect> target = app.fillFrame;
  if (!target) {
    const auto display = displayOf(w->frame, scene_.displays(locked));
    if (!display) return std::nullopt;
    target = display->usable;
  }
  return FillPlan{w->number, *target, w->settleDelay};
}

void SimAccessibility::raise(std::int32_t pid, std::uint32_t number) {
  changes_.raiseWindow(pid, number, SimMinimized::restored);
}

// Availability is checked at the lookup alone, so a function already handed out goes on working
// after it is switched off. Failed lookups are counted too.
Accessibility::GetWindowFunction SimAccessibility::lookupGetWindow() {
  const auto locked = world_.lock();
  ++getWindowLookups_;
  if (!getWindowAvailable_) return {};
  // The function holds a plain pointer to this object and must not outlive it. It does not go
  // through deliver() or record(), so it needs no permission, never waits and leaves no trace in
  // the log.
  return [this](const AXElement& element, std::uint32_t* window) {
    if (!window || kindOf(element.token()) != Kind::window) return AXError::illegalArgument;
    const auto locked = world_.lock();
    const auto target = resolve(locked, element);
    if (!target) return AXError::invalidUIElement;
    *window = target->window->reportedNumber.value_or(target->window->number);
    return AXError::success;
  };
}

// Asks the scene directly, without the permission check, delay or log entry of an accessibility
// call.
std::optional<std::uint32_t> SimAccessibility::focusedWindow(std::int32_t pid) const {
  const auto locked = world_.lock();
  const SimApplication* app = liveApplication(scene_, locked, pid);
  const SimWindow* focused = app ? keyWindow(*app, scene_.displays(locked)) : nullptr;
  if (!focused) return std::nullopt;
  return focused->number;
}

void SimAccessibility::setWindowNumberFunctionAvailable(bool available) {
  const auto locked = world_.lock();
  getWindowAvailable_ = available;
}

int SimAccessibility::windowNumberLookups() const {
  const auto locked = world_.lock();
  return getWindowLookups_;
}

// A copy, as the log may grow or lose its older half once the lock is released.
std::vector<SimAXCall> SimAccessibility::calls() const {
  const auto locked = world_.lock();
  return calls_;
}

void SimAccessibility::clearCalls() {
  const auto locked = world_.lock();
  calls_.clear();
}

}  // namespace tarnwick
