#include "platform/sim/SimAccessibility.h"

#include <algorithm>
#include <limits>
#include <set>

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimSpaces.h"

namespace tarnwick {

namespace {

// What an element token names: its kind in the top byte, the rest locates it in the application.
enum class Kind : std::uint64_t {
  application = 0,
  window,
  menuBar,
  barItem,
  menu,
  menuItem,
  windowItem,
  closeButton
};

constexpr std::uint64_t kLowMask = (std::uint64_t{1} << 56) - 1;

constexpr std::uint64_t token(Kind kind, std::uint64_t low) {
  return (static_cast<std::uint64_t>(kind) << 56) | (low & kLowMask);
}
Kind kindOf(std::uint64_t token) { return static_cast<Kind>(token >> 56); }
std::uint64_t lowOf(std::uint64_t token) { return token & kLowMask; }

// Menu items: the menu's index above bit 24, the item's below. Window items: the menu's index
// above bit 32, the window's number below.
std::uint64_t menuItemLow(std::size_t menu, std::size_t item) { return (std::uint64_t{menu} << 24) | item; }
std::uint64_t windowItemLow(std::size_t menu, std::uint32_t number) {
  return (std::uint64_t{menu} << 32) | number;
}

constexpr const char* kWindowCommand = "makeKeyAndOrderFront:";
constexpr const char* kFillCommand = "_zoomFill:";
constexpr const char* kFocusedWindowChanged = "AXFocusedWindowChanged";

const SimWindow* findWindow(const SimApplication& app, std::uint32_t number) {
  auto it = std::find_if(app.windows.begin(), app.windows.end(),
                         [number](const SimWindow& w) { return w.number == number; });
  return it == app.windows.end() ? nullptr : &*it;
}

SimWindow* findWindow(SimApplication& app, std::uint32_t number) {
  return const_cast<SimWindow*>(findWindow(std::as_const(app), number));
}

// The key window: the frontmost one that is not minimized, of those accessibility knows on the
// Spaces shown now.
const SimWindow* keyWindow(const SimApplication& app, const std::vector<SimDisplay>& displays) {
  for (const SimWindow& window : app.windows) {
    if (!window.minimized && window.inAccessibility && SimSpaces::isShown(window, displays))
      return &window;
  }
  return nullptr;
}

// What a window answers to; writable are those accessibility writes unless the window says not.
const std::set<std::string> kWindowAttributes = {
    "AXRole",      "AXSubrole",    "AXTitle", "AXPosition", "AXSize",
    "AXMinimized", "AXFullScreen", "AXMain",  "AXFocused",  "AXCloseButton"};
const std::set<std::string> kWritableWindowAttributes = {"AXPosition", "AXSize", "AXMinimized",
                                                         "AXFullScreen", "AXMain"};

// Displays in top-left global coordinates, as accessibility places windows.
struct TopLeftDisplay {
  Rect full;
  Rect usable;
};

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

// An element resolved against the world, pointing into it: good while the world's lock is held.
struct SimAccessibility::Target {
  Kind kind = Kind::application;
  const SimApplication* app = nullptr;
  const SimWindow* window = nullptr;      // windows, window items and close buttons
  const SimMenu* menu = nullptr;          // bar items, menus and their items
  std::size_t menuIndex = 0;
  const SimMenuItem* item = nullptr;      // menu items
};

// Where the fill command puts the focused window.
struct SimAccessibility::FillPlan {
  std::uint32_t number = 0;
  Rect frame;
  double settleDelay = 0;
};

// An observer as the world keeps it. Guarded by the world's lock.
struct SimAccessibility::Observer {
  std::int32_t pid = 0;
  std::shared_ptr<const AXObserverCallback> callback;
  std::vector<std::pair<AXElement, std::string>> registrations;
  bool inRunLoop = false;
  bool ended = false;
};

// An observer's run-loop source. It shares the world's lock and may outlive the world.
class SimAccessibility::ObserverSource final : public RunLoopSource {
 public:
  ObserverSource(std::shared_ptr<SimWorldLock> lock, std::shared_ptr<Observer> observer)
      : lock_(std::move(lock)), observer_(std::move(observer)) {}

  void addToMainRunLoop() override {
    SimLocked locked(*lock_);
    if (!observer_->ended) observer_->inRunLoop = true;
  }
  void removeFromMainRunLoop() override {
    SimLocked locked(*lock_);
    observer_->inRunLoop = false;
  }

 private:
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Observer> observer_;
};

// The client's observer. It shares the world's lock and may outlive the world; destroying it
// ends its notifications, except those already posted to the main queue.
class SimAccessibility::ObserverHandle final : public AXObserver {
 public:
  ObserverHandle(SimAccessibility& accessibility, std::shared_ptr<Observer> observer)
      : accessibility_(accessibility),
        lock_(accessibility.desktop_.worldLock()),
        observer_(observer),
        source_(lock_, std::move(observer)) {}

  ~ObserverHandle() override {
    std::shared_ptr<Observer> gone;  // released after the lock, with its callback
    SimLocked locked(*lock_);
    observer_->ended = true;
    observer_->inRunLoop = false;
    if (!lock_->worldAlive(locked)) return;
    auto& observers = accessibility_.observers_;
    auto it = std::find(observers.begin(), observers.end(), observer_);
    if (it != observers.end()) {
      gone = std::move(*it);
      observers.erase(it);
    }
  }

  AXError addNotification(const AXElement& element, const std::string& notification) override {
    {
      SimLocked locked(*lock_);
      if (!lock_->worldAlive(locked) || observer_->ended) return AXError::invalidUIElement;
    }
    if (element.pid() != observer_->pid) return AXError::illegalArgument;
    const TimePoint start = accessibility_.desktop_.scheduler().now();
    AXError result = accessibility_.deliver(element);
    if (result == AXError::success) {
      const auto locked = accessibility_.desktop_.lock();
      if (!accessibility_.resolve(locked, element)) {
        result = AXError::invalidUIElement;
      } else {
        observer_->registrations.emplace_back(element, notification);
      }
    }
    accessibility_.record(start, SimAXCall::Kind::observe, element, notification, result);
    return result;
  }

  RunLoopSource& runLoopSource() override { return source_; }

 private:
  SimAccessibility& accessibility_;  // only while the world is alive
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Observer> observer_;
  ObserverSource source_;
};

SimAccessibility::SimAccessibility(SimDesktop& desktop) : desktop_(desktop) {}

SimAccessibility::~SimAccessibility() = default;

AXElement SimAccessibility::application(std::int32_t pid) { return AXElement(pid, token(Kind::application, 0)); }

AXElement SimAccessibility::windowElement(std::int32_t pid, std::uint32_t number) const {
  return AXElement(pid, token(Kind::window, number));
}

namespace {

const SimApplication* liveApplication(SimDesktop& desktop, const SimLocked& locked, std::int32_t pid) {
  const SimApplication* app = desktop.application(locked, pid);
  return app && !app->terminated ? app : nullptr;
}

}  // namespace

AXError SimAccessibility::deliver(const AXElement& element) {
  double delay = 0;
  {
    const auto locked = desktop_.lock();
    if (!desktop_.permissions(locked).accessibility) return AXError::apiDisabled;
    const SimApplication* app = liveApplication(desktop_, locked, element.pid());
    if (!app) return AXError::cannotComplete;
    delay = app->answers ? app->answerDelay : std::numeric_limits<double>::infinity();
  }
  const double timeout = element.messagingTimeout() > 0 ? element.messagingTimeout() : kDefaultMessagingTimeout;
  Scheduler& scheduler = desktop_.scheduler();
  // A call made on the main thread answers at once: the virtual clock cannot move under it.
  if (delay > timeout) {
    if (!scheduler.isMainThread()) (void)scheduler.pause(seconds(timeout));
    return AXError::cannotComplete;
  }
  if (delay > 0 && !scheduler.isMainThread() && !scheduler.pause(seconds(delay))) {
    return AXError::cannotComplete;  // the program is shutting down
  }
  return AXError::success;
}

void SimAccessibility::record(TimePoint start, SimAXCall::Kind kind, const AXElement& element,
                              const std::string& name, AXError result) {
  SimAXCall call{start, kind, element, std::nullopt, name, desktop_.scheduler().isMainThread(), result};
  if (kindOf(element.token()) == Kind::window) call.window = static_cast<std::uint32_t>(lowOf(element.token()));
  const auto locked = desktop_.lock();
  if (calls_.size() >= kCallLogLimit) calls_.erase(calls_.begin(), calls_.begin() + kCallLogLimit / 2);
  calls_.push_back(std::move(call));
}

AXAttributeRead SimAccessibility::copyAttributeValue(const AXElement& element, const std::string& attribute) {
  const TimePoint start = desktop_.scheduler().now();
  AXAttributeRead result;
  result.error = deliver(element);
  if (result.error == AXError::success) result = read(element, attribute);
  record(start, SimAXCall::Kind::read, element, attribute, result.error);
  return result;
}

AXError SimAccessibility::setAttributeValue(const AXElement& element, const std::string& attribute,
                                            const AXValue& value) {
  const TimePoint start = desktop_.scheduler().now();
  AXError result = deliver(element);
  if (result == AXError::success) result = write(element, attribute, value);
  record(start, SimAXCall::Kind::write, element, attribute, result);
  return result;
}

AXError SimAccessibility::performAction(const AXElement& element, const std::string& action) {
  const TimePoint start = desktop_.scheduler().now();
  AXError result = deliver(element);
  if (result == AXError::success) result = act(element, action);
  record(start, SimAXCall::Kind::action, element, action, result);
  return result;
}

std::optional<SimAccessibility::Target> SimAccessibility::resolve(const SimLocked& locked,
                                                                  const AXElement& element) const {
  Target target;
  target.app = liveApplication(desktop_, locked, element.pid());
  if (!target.app) return std::nullopt;
  target.kind = kindOf(element.token());
  const std::uint64_t low = lowOf(element.token());
  const auto& menus = target.app->menus;
  switch (target.kind) {
    case Kind::application:
      if (low != 0) return std::nullopt;
      break;
    case Kind::window:
    case Kind::closeButton:
      target.window = findWindow(*target.app, static_cast<std::uint32_t>(low));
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
      if (low >= menus.size()) return std::nullopt;
      target.menuIndex = low;
      target.menu = &menus[low];
      break;
    case Kind::menuItem: {
      const std::size_t menu = low >> 24;
      const std::size_t item = low & 0xFFFFFF;
      if (menu >= menus.size() || item >= menus[menu].items.size()) return std::nullopt;
      target.menuIndex = menu;
      target.menu = &menus[menu];
      target.item = &menus[menu].items[item];
      break;
    }
    case Kind::windowItem: {
      const std::size_t menu = low >> 32;
      if (menu >= menus.size() || !menus[menu].listsWindows) return std::nullopt;
      target.menuIndex = menu;
      target.menu = &menus[menu];
      target.window = findWindow(*target.app, static_cast<std::uint32_t>(low & 0xFFFFFFFF));
      if (!target.window) return std::nullopt;
      break;
    }
    default:
      return std::nullopt;
  }
  return target;
}

namespace {

AXAttributeRead value(AXValue v) { return {AXError::success, std::move(v)}; }
AXAttributeRead failed(AXError error) { return {error, std::nullopt}; }

}  // namespace

AXAttributeRead SimAccessibility::read(const AXElement& element, const std::string& attribute) {
  // Answered under one hold of the lock, from the world as it is: nothing of the caller's runs.
  const auto locked = desktop_.lock();
  const auto target = resolve(locked, element);
  if (!target) return failed(AXError::invalidUIElement);
  const std::int32_t pid = element.pid();
  const SimApplication& app = *target->app;
  const SimWindow* focused = keyWindow(app, desktop_.displays(locked));
  auto windowValue = [&](const SimWindow& w) { return AXValue(windowElement(pid, w.number)); };

  switch (target->kind) {
    case Kind::application:
      if (attribute == "AXRole") return value("AXApplication");
      if (attribute == "AXTitle") return value(app.name);
      if (attribute == "AXFrontmost") return value(desktop_.frontApplication(locked) == pid);
      if (attribute == "AXHidden") return value(app.hidden);
      if (attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
        return focused ? value(windowValue(*focused)) : failed(AXError::noValue);
      }
      if (attribute == "AXWindows") {
        // The windows of the Spaces shown now, and the minimized ones.
        const auto& displays = desktop_.displays(locked);
        AXValue::Array windows;
        for (const SimWindow& w : app.windows) {
          if (w.inAccessibility && (w.minimized || SimSpaces::isShown(w, displays)))
            windows.push_back(windowValue(w));
        }
        return value(std::move(windows));
      }
      if (attribute == "AXMenuBar") {
        if (app.menus.empty()) return failed(AXError::noValue);
        return value(AXElement(pid, token(Kind::menuBar, 0)));
      }
      return failed(AXError::attributeUnsupported);

    case Kind::window: {
      const SimWindow& w = *target->window;
      if (w.unsupportedAttributes.count(attribute)) return failed(AXError::attributeUnsupported);
      if (attribute == "AXRole") return value("AXWindow");
      if (attribute == "AXSubrole") return value(w.subrole);
      if (attribute == "AXTitle") return value(w.title);
      if (attribute == "AXPosition") return value(w.frame.origin);
      if (attribute == "AXSize") return value(w.frame.size);
      if (attribute == "AXMinimized") return value(w.minimized);
      if (attribute == "AXFullScreen") return value(w.fullScreen);
      if (attribute == "AXMain" || attribute == "AXFocused") return value(focused == &w);
      if (attribute == "AXCloseButton")
        return value(AXElement(pid, token(Kind::closeButton, w.number)));
      return failed(AXError::attributeUnsupported);
    }

    case Kind::closeButton:
      if (attribute == "AXRole") return value("AXButton");
      if (attribute == "AXSubrole") return value("AXCloseButton");
      return failed(AXError::attributeUnsupported);

    case Kind::menuBar:
      if (attribute == "AXRole") return value("AXMenuBar");
      if (attribute == "AXChildren") {
        AXValue::Array items;
        for (std::size_t i = 0; i < app.menus.size(); ++i) items.push_back(AXElement(pid, token(Kind::barItem, i)));
        return value(std::move(items));
      }
      return failed(AXError::attributeUnsupported);

    case Kind::barItem:
      if (attribute == "AXRole") return value("AXMenuBarItem");
      if (attribute == "AXTitle") return value(target->menu->title);
      if (attribute == "AXChildren") {
        AXValue::Array menu;
        if (!target->menu->items.empty() || target->menu->listsWindows) {
          menu.push_back(AXElement(pid, token(Kind::menu, target->menuIndex)));
        }
        return value(std::move(menu));
      }
      return failed(AXError::attributeUnsupported);

    case Kind::menu:
      if (attribute == "AXRole") return value("AXMenu");
      if (attribute == "AXChildren") {
        AXValue::Array items;
        for (std::size_t j = 0; j < target->menu->items.size(); ++j) {
          items.push_back(AXElement(pid, token(Kind::menuItem, menuItemLow(target->menuIndex, j))));
        }
        if (target->menu->listsWindows) {
          for (const SimWindow& w : app.windows) {
            items.push_back(AXElement(pid, token(Kind::windowItem, windowItemLow(target->menuIndex, w.number))));
          }
        }
        return value(std::move(items));
      }
      return failed(AXError::attributeUnsupported);

    case Kind::menuItem: {
      const SimMenuItem& item = *target->item;
      if (attribute == "AXRole") return value("AXMenuItem");
      if (attribute == "AXTitle") return value(item.title);
      if (attribute == "AXEnabled") return value(item.enabled);
      if (attribute == "AXIdentifier") {
        return item.identifier.empty() ? failed(AXError::noValue) : value(item.identifier);
      }
      if (attribute == "AXMenuItemMarkChar") {
        return item.mark.empty() ? failed(AXError::noValue) : value(item.mark);
      }
      return failed(AXError::attributeUnsupported);
    }

    case Kind::windowItem: {
      const SimWindow& w = *target->window;
      if (attribute == "AXRole") return value("AXMenuItem");
      if (attribute == "AXTitle") return value(w.title);
      if (attribute == "AXEnabled") return value(true);
      if (attribute == "AXIdentifier") return value(kWindowCommand);
      if (attribute == "AXMenuItemMarkChar") {
        if (w.minimized) return value("\u25C6");
        if (focused == &w) return value("\u2713");
        return failed(AXError::noValue);
      }
      return failed(AXError::attributeUnsupported);
    }
  }
  return failed(AXError::attributeUnsupported);
}

AXError SimAccessibility::write(const AXElement& element, const std::string& attribute,
                                const AXValue& v) {
  const std::int32_t pid = element.pid();
  Kind kind = Kind::application;
  std::optional<SimWindow> target;  // a copy: the write acts after the lock is released
  std::vector<SimDisplay> displays;
  {
    const auto locked = desktop_.lock();
    const auto resolved = resolve(locked, element);
    if (!resolved) return AXError::invalidUIElement;
    kind = resolved->kind;
    if (kind == Kind::window) {
      target = *resolved->window;
      if (attribute == "AXFullScreen") displays = desktop_.displays(locked);
    }
  }

  if (kind == Kind::application) {
    if (attribute != "AXFrontmost") return AXError::attributeUnsupported;
    const auto front = v.boolean();
    if (!front) return AXError::illegalArgument;
    if (*front) desktop_.setFrontApplication(pid);
    return AXError::success;
  }
  if (kind != Kind::window) return AXError::attributeUnsupported;

  const SimWindow& w = *target;
  const std::uint32_t number = w.number;
  if (w.unsupportedAttributes.count(attribute) || w.readOnlyAttributes.count(attribute)) {
    return AXError::attributeUnsupported;
  }

  if (attribute == "AXPosition" || attribute == "AXSize") {
    const auto origin = attribute == "AXPosition" ? v.point() : std::nullopt;
    const auto size = attribute == "AXSize" ? v.size() : std::nullopt;
    if (!origin && !size) return AXError::illegalArgument;
    if (w.refusesFrameWrites) return AXError::cannotComplete;
    // A window in full screen takes the write and stays as it is.
    if (w.fullScreen) return AXError::success;
    later(w.settleDelay, [this, pid, number, origin, size] { moveWindow(pid, number, origin, size); });
    return AXError::success;
  }
  if (attribute == "AXMinimized") {
    const auto minimized = v.boolean();
    if (!minimized) return AXError::illegalArgument;
    desktop_.updateApplication(pid, [&](SimApplication& app) {
      if (SimWindow* window = findWindow(app, number)) {
        window->minimized = *minimized;
        window->onScreen = !*minimized;
      }
    });
    return AXError::success;
  }
  if (attribute == "AXFullScreen") {
    const auto fullScreen = v.boolean();
    if (!fullScreen) return AXError::illegalArgument;
    if (*fullScreen && !w.fullScreen) enterFullScreen(pid, number, displays);
    if (!*fullScreen && w.fullScreen && !w.keepsFullScreen) {
      later(w.fullScreenExitDelay, [this, pid, number] { leaveFullScreen(pid, number); });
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

AXError SimAccessibility::act(const AXElement& element, const std::string& action) {
  const std::int32_t pid = element.pid();
  Kind kind = Kind::application;
  std::uint32_t number = 0;
  bool pressable = false;
  std::optional<FillPlan> fill;
  {
    const auto locked = desktop_.lock();
    const auto target = resolve(locked, element);
    if (!target) return AXError::invalidUIElement;
    kind = target->kind;
    if (target->window) number = target->window->number;
    if (kind == Kind::menuItem) {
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
        later(fill->settleDelay, [this, pid, plan = *fill] {
          moveWindow(pid, plan.number, plan.frame.origin, plan.frame.size);
        });
      }
      return AXError::success;
    case Kind::windowItem:
      if (action != "AXPress") return AXError::actionUnsupported;
      // The system goes to the window's Space when its Window-menu item is chosen.
      desktop_.showWindowSpace(pid, number);
      raise(pid, number);
      return AXError::success;
    case Kind::closeButton:
      if (action != "AXPress") return AXError::actionUnsupported;
      closeWindow(pid, number);
      return AXError::success;
    default:
      return AXError::actionUnsupported;
  }
}

AXError SimAccessibility::isAttributeSettable(const AXElement& element,
                                              const std::string& attribute, bool& settable) {
  const TimePoint start = desktop_.scheduler().now();
  AXError result = deliver(element);
  if (result == AXError::success) {
    const auto locked = desktop_.lock();
    const auto target = resolve(locked, element);
    if (!target) {
      result = AXError::invalidUIElement;
    } else if (target->kind == Kind::window) {
      const SimWindow& w = *target->window;
      if (w.unsupportedAttributes.count(attribute) || !kWindowAttributes.count(attribute)) {
        result = AXError::attributeUnsupported;
      } else {
        settable = kWritableWindowAttributes.count(attribute) &&
                   !w.readOnlyAttributes.count(attribute);
      }
    } else {
      settable = target->kind == Kind::application && attribute == "AXFrontmost";
    }
  }
  record(start, SimAXCall::Kind::settable, element, attribute, result);
  return result;
}

void SimAccessibility::later(double delaySeconds, std::function<void()> change) {
  if (!(delaySeconds > 0)) {
    change();
    return;
  }
  // The world changes on the main thread, where it is also torn down, so a change never runs
  // while this object is being destroyed.
  desktop_.scheduler().main().postAfter(seconds(delaySeconds), lifetime_.guard(std::move(change)));
}

void SimAccessibility::moveWindow(std::int32_t pid, std::uint32_t number, std::optional<Point> origin,
                                  std::optional<Size> size) {
  desktop_.updateApplication(pid, [&](SimApplication& app) {
    SimWindow* w = findWindow(app, number);
    if (!w || w->fullScreen) return;
    if (origin) w->frame.origin = *origin;
    if (size && w->resizable) {
      w->frame.size = {std::max(size->width, w->minimumSize.width), std::max(size->height, w->minimumSize.height)};
    }
  });
}

std::optional<SimAccessibility::FillPlan> SimAccessibility::fillPlan(
    const SimLocked& locked, const SimApplication& app) const {
  const SimWindow* w = keyWindow(app, desktop_.displays(locked));
  if (!w || w->fullScreen) return std::nullopt;
  std::optional<Rect> target = app.fillFrame;
  if (!target) {
    const auto display = displayOf(w->frame, desktop_.displays(locked));
    if (!display) return std::nullopt;
    target = display->usable;
  }
  return FillPlan{w->number, *target, w->settleDelay};
}

void SimAccessibility::closeWindow(std::int32_t pid, std::uint32_t number) {
  desktop_.updateApplication(pid, [number](SimApplication& app) {
    std::erase_if(app.windows, [number](const SimWindow& w) { return w.number == number; });
  });
}

void SimAccessibility::enterFullScreen(std::int32_t pid, std::uint32_t number,
                                       const std::vector<SimDisplay>& displays) {
  desktop_.updateApplication(pid, [&](SimApplication& app) {
    SimWindow* w = findWindow(app, number);
    if (!w || w->fullScreen) return;
    w->windowedFrame = w->frame;
    if (const auto display = displayOf(w->frame, displays)) w->frame = display->full;
    w->fullScreen = true;
  });
}

void SimAccessibility::leaveFullScreen(std::int32_t pid, std::uint32_t number) {
  desktop_.updateApplication(pid, [&](SimApplication& app) {
    SimWindow* w = findWindow(app, number);
    if (!w || !w->fullScreen) return;
    w->fullScreen = false;
    if (w->windowedFrame) w->frame = *w->windowedFrame;
  });
}

void SimAccessibility::raise(std::int32_t pid, std::uint32_t number) {
  desktop_.updateApplication(pid, [&](SimApplication& app) {
    auto it = std::find_if(app.windows.begin(), app.windows.end(),
                           [number](const SimWindow& w) { return w.number == number; });
    if (it == app.windows.end()) return;
    it->minimized = false;
    it->onScreen = true;
    std::rotate(app.windows.begin(), it, it + 1);
  });
}

Accessibility::GetWindowFunction SimAccessibility::lookupGetWindow() {
  const auto locked = desktop_.lock();
  ++getWindowLookups_;
  if (!getWindowAvailable_) return {};
  return [this](const AXElement& element, std::uint32_t* window) {
    if (!window || kindOf(element.token()) != Kind::window) return AXError::illegalArgument;
    const auto locked = desktop_.lock();
    const auto target = resolve(locked, element);
    if (!target) return AXError::invalidUIElement;
    *window = target->window->reportedNumber.value_or(target->window->number);
    return AXError::success;
  };
}

std::unique_ptr<AXObserver> SimAccessibility::createObserver(std::int32_t pid,
                                                             AXObserverCallback callback) {
  if (!callback) return nullptr;
  auto observer = std::make_shared<Observer>();
  observer->pid = pid;
  observer->callback = std::make_shared<const AXObserverCallback>(std::move(callback));
  {
    const auto locked = desktop_.lock();
    if (!desktop_.permissions(locked).accessibility || !liveApplication(desktop_, locked, pid))
      return nullptr;
    observers_.push_back(observer);
  }
  return std::make_unique<ObserverHandle>(*this, std::move(observer));
}

std::optional<std::uint32_t> SimAccessibility::focusedWindow(std::int32_t pid) const {
  const auto locked = desktop_.lock();
  const SimApplication* app = liveApplication(desktop_, locked, pid);
  const SimWindow* focused = app ? keyWindow(*app, desktop_.displays(locked)) : nullptr;
  if (!focused) return std::nullopt;
  return focused->number;
}

void SimAccessibility::focusMayHaveMoved(std::int32_t pid, std::optional<std::uint32_t> before) {
  std::vector<std::shared_ptr<const AXObserverCallback>> due;
  std::uint32_t now = 0;
  {
    const auto locked = desktop_.lock();
    const SimApplication* app = liveApplication(desktop_, locked, pid);
    const SimWindow* focused = app ? keyWindow(*app, desktop_.displays(locked)) : nullptr;
    if (!focused || focused->number == before) return;
    now = focused->number;
    const AXElement appElement = application(pid);
    for (const auto& observer : observers_) {
      if (observer->pid != pid || !observer->inRunLoop || observer->ended) continue;
      const bool registered = std::any_of(
          observer->registrations.begin(), observer->registrations.end(),
          [&appElement](const auto& registration) {
            return registration.first == appElement && registration.second == kFocusedWindowChanged;
          });
      if (registered) due.push_back(observer->callback);
    }
  }
  // Posted now, delivered on the main run loop: a notification on its way reaches its callback
  // even if the observer goes meanwhile.
  const AXElement window = windowElement(pid, now);
  for (auto& callback : due) {
    desktop_.scheduler().main().post(lifetime_.guard(
        [callback = std::move(callback), window] { (*callback)(window, kFocusedWindowChanged); }));
  }
}

std::size_t SimAccessibility::observerCount() const {
  const auto locked = desktop_.lock();
  return observers_.size();
}

std::size_t SimAccessibility::observersInRunLoop() const {
  const auto locked = desktop_.lock();
  return static_cast<std::size_t>(
      std::count_if(observers_.begin(), observers_.end(),
                    [](const auto& observer) { return observer->inRunLoop; }));
}

void SimAccessibility::setWindowNumberFunctionAvailable(bool available) {
  const auto locked = desktop_.lock();
  getWindowAvailable_ = available;
}

int SimAccessibility::windowNumberLookups() const {
  const auto locked = desktop_.lock();
  return getWindowLookups_;
}

std::vector<SimAXCall> SimAccessibility::calls() const {
  const auto locked = desktop_.lock();
  return calls_;
}

void SimAccessibility::clearCalls() {
  const auto locked = desktop_.lock();
  calls_.clear();
}

}  // namespace tarnwick
