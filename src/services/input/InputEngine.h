#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "models/configuration/Configuration.h"
#include "models/input/ModifierTranslator.h"
#include "models/input/RuleResolver.h"
#include "models/input/Shortcut.h"
#include "platform/EventTaps.h"
#include "platform/Platform.h"
#include "platform/ScrollEvents.h"
#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Subscription.h"
#include "services/input/AppKeyboardEvents.h"
#include "services/input/HeldKeys.h"
#include "services/input/KeyboardSource.h"
#include "services/input/MouseInput.h"
#include "services/switcher/WindowSwitcher.h"
#include "services/windows/WindowSnapper.h"

namespace tarnwick {

// The spine of the input core: the one session-wide event tap through which every keyboard and
// mouse event of the user passes. For each event it finds the keyboard, translates modifiers,
// applies the mapping rules, rewrites wheel events and extra buttons, and fires the switcher,
// snapping, show-desktop and clipboard shortcuts. It keeps the keys held down with what their
// press did, so a release or repeat is answered from its press whatever changed meanwhile.
//
// One per program, made by the application model. Main thread only: the taps, the workspace
// observers and the keyboard notifications all run there, and nothing here is locked.
class InputEngine final {
 public:
  using ShowDesktop = std::function<void()>;

  // `showDesktop` runs for the show-desktop shortcut; by default the desktop is revealed
  // through Mission Control (toggleDesktop).
  explicit InputEngine(const Platform& platform, ShowDesktop showDesktop = nullptr);
  ~InputEngine();
  InputEngine(const InputEngine&) = delete;
  InputEngine& operator=(const InputEngine&) = delete;

  // Installs and enables the session tap. With a tap that the system disabled and nothing
  // re-enabled, recovers it as its own disabled notification would; never makes a second tap.
  void start();
  // Removes the tap and forgets every key, modifier and button in progress.
  void stop();
  // Opens the window switcher in browse mode, while the tap runs and the switcher is on.
  void browseWindows();
  // A key pressed in one of the program's own windows while the switcher browses: the session tap
  // hears no key of those windows here, so they hand their keys over, and each acts as the tap
  // would have it act (arrows, typing, Return, Escape). `key` is the virtual key code when the
  // window knows it, `text` what the key types. True when the switcher took the key; with another
  // modifier held the switcher closes and the key is the window's.
  bool browseKey(std::optional<std::uint16_t> key, std::uint64_t flags, const std::string& text);

  // A scroll of a device over one of the program's own windows, which the session tap does not
  // hear here: the event the system makes of it (natural scrolling as the system has it) as the
  // tap would hand it on to the window, so that the window shows what any application receives.
  // None when the tap would swallow it: the zoom shortcut sent in its place goes to the window
  // itself, which has no zoom, and so is sent nowhere.
  std::optional<Event> ownWindowScroll(const DeviceScroll& scroll, std::uint64_t flags);

  const Configuration& config() const { return config_; }
  // Every assignment is applied, even of an equal configuration.
  void setConfig(Configuration config);

  // Set once by the application model; both are called on the main thread.
  std::function<void()> clipboardRequested;
  std::function<void(const std::optional<KeyboardSource>&)> keyboardChanged;

  // The keyboard of the last fresh key press or modifier press.
  const std::optional<KeyboardSource>& lastKeyboard() const { return lastKeyboard_; }

  bool hasTap() const { return tap_ != nullptr; }
  bool isTapEnabled() const { return tap_ && tap_->isEnabled(); }

  // What is in progress, for the application model's status and for tests.
  std::size_t heldKeyCount() const { return held_.size(); }
  bool holdsModifiers() const { return !translator_.empty(); }
  std::size_t pressedButtonCount() const { return mouse_.pressedCount(); }

  // The one window switcher. The program gives it its panels (setPanels), which the views make.
  WindowSwitcher& switcher() { return switcher_; }
  WindowSnapper& snapper() { return *snapper_; }
  // The application model retries report matching through it when the program becomes active.
  KeyboardSourceResolver& keyboardSources() { return keyboardSources_; }

 private:
  struct FrontApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundle;
  };

  // --- Lifecycle and focus (InputEngine.cpp) ---
  TapAnswer tapCallback(EventTapProxy& proxy, std::uint32_t type, Event& event);
  TapAnswer applicationCallback(std::uint32_t type, Event& event, std::int32_t pid);
  const KeyboardSource& sourceOfSessionEvent(std::uint32_t type, const Event& event);
  void configChanged(const Configuration& old);
  void updateFocusTracking();
  void keyboardDisconnected(std::uint64_t sender);
  void setLastKeyboard(const KeyboardSource& source);
  const Configuration& settings(std::optional<KeyboardKind> kind) const;
  AppKeyboardEvents& appKeyboardEvents();
  // After the system disabled the tap: what is in progress is let go safely.
  void recoverFromDisabledTap();
  void toggleDesktop();
  std::optional<std::int32_t> frontPID() const;
  // The application in front as the system has it now. `front_` follows the activation notices,
  // which reach the main thread some time after a switch lands; a shortcut that acts on the front
  // application's windows meanwhile must act on the one the person sees in front.
  std::optional<std::int32_t> frontPIDNow() const;

  // --- The per-event decision (InputEngineEvents.cpp) ---
  TapAnswer handle(std::uint32_t type, Event& event, const KeyboardSource& source,
                   EventTapProxy* proxy, bool localDelivery);
  TapAnswer handleKey(std::uint32_t type, Event& event, const KeyboardSource& source,
                      Modifiers mods, bool localDelivery);
  TapAnswer freshKeyDown(Event& event, const KeyboardSource& source, const HeldKeys::Press& press,
                         Modifiers mods);
  HeldKeys::Press pressOf(std::uint32_t type, const Event& event, std::uint64_t sender,
                          bool localDelivery) const;
  // The key event that goes out in place of `event` for `shortcut`; none when none can be made.
  std::optional<Event> replacement(const Event& event, const Shortcut& shortcut) const;
  // The answer for a release or repeat of a remapped press.
  TapAnswer replace(Event& event, const Shortcut& shortcut) const;
  static std::optional<SwitcherCommand> overlayCommand(const Event& event, std::uint16_t key,
                                                       Modifiers mods, Modifiers trigger,
                                                       EventSystem& events);
  // The same for a key known by its code (when known) and the text it types.
  static std::optional<SwitcherCommand> overlayCommand(
      std::optional<std::uint16_t> key, Modifiers mods, Modifiers trigger,
      const std::function<std::optional<std::string>()>& text);

  // --- The window switcher, reached only through these calls (InputEngineSwitcher.cpp) ---
  bool switcherHasUncommittedSession() const;
  bool switcherSessionIsBrowse() const;
  bool switcherSessionSwitchesOnRelease() const;
  void switcherCycle(bool reverse, bool browse);
  void switcherNavigate(const SwitcherCommand& command);
  // What an overlay command does to the open switcher.
  void switcherAct(const SwitcherCommand& command);
  void switcherSchedulePresentation();
  void switcherFinish();
  void switcherCancelActivation();
  void switcherDismiss();
  // `location` in global top-left coordinates, as the platform gives the pointer.
  void switcherClickOutside(Point location);
  void switcherSpaceChanged();
  void switcherRememberPreviews(bool remembers);
  void switcherWatchFocus(std::optional<std::int32_t> pid);
  void switcherTrackInventory(bool enabled, std::optional<std::int32_t> frontPID);
  void closeSwitcher() {
    switcherCancelActivation();
    switcherDismiss();
  }

  Platform platform_;
  Configuration config_;
  WindowSwitcher switcher_;
  std::unique_ptr<WindowSnapper> snapper_;
  ShowDesktop showDesktop_;
  KeyboardSourceResolver keyboardSources_;
  std::optional<KeyboardSource> lastKeyboard_;
  // The configuration for the front application on an unknown keyboard, and per kind.
  Configuration allKeyboards_;
  std::array<std::optional<Configuration>, 2> deviceKeyboards_;
  std::optional<KeyboardSource> switcherSource_;
  Modifiers switcherTrigger_ = Modifiers::option;
  std::unique_ptr<AppKeyboardEvents> appKeyboardEvents_;
  MouseInput mouse_;
  ModifierTranslator translator_;
  std::unique_ptr<EventTap> tap_;
  std::unique_ptr<RunLoopSource> source_;
  HeldKeys held_;
  std::optional<FrontApplication> front_;
  // Derived by the focus tracking from the configuration and the front application, so that
  // the event path reads them without searching.
  bool frontExcluded_ = false;
  std::optional<MouseOptions> mouseOptions_;
  Subscription activationObserver_;
  Subscription spaceObserver_;
  // Last, so that queued work sees the engine gone before anything else goes.
  Lifetime lifetime_;
};

}  // namespace tarnwick
