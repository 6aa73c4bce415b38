// The input engine's tap, lifecycle and focus tracking; the per-event decision is in
// InputEngineEvents.cpp.

#include "services/input/InputEngine.h"

#include <algorithm>

#include "platform/EventFlags.h"

namespace tarnwick {

namespace {

// Key down, key up, flags changed, the left and right buttons, the other buttons, the wheel and
// the three drags.
constexpr EventMask kSessionEvents =
    eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::keyUp) |
    eventMaskBit(EventType::flagsChanged) | eventMaskBit(EventType::leftMouseDown) |
    eventMaskBit(EventType::leftMouseUp) | eventMaskBit(EventType::rightMouseDown) |
    eventMaskBit(EventType::rightMouseUp) | eventMaskBit(EventType::otherMouseDown) |
    eventMaskBit(EventType::otherMouseUp) | eventMaskBit(EventType::scrollWheel) |
    eventMaskBit(EventType::leftMouseDragged) | eventMaskBit(EventType::rightMouseDragged) |
    eventMaskBit(EventType::otherMouseDragged);
// Ties the list above to the numbers of the event types, so that a type dropped or added by
// mistake stops the build. Key down, key up and flags changed are bits 10 to 12 and make up 0x1C00
// of it.
static_assert(kSessionEvents == 0xE401CDE);

constexpr std::size_t kindIndex(KeyboardKind kind) { return kind == KeyboardKind::builtIn ? 0 : 1; }

bool isKeyEvent(std::uint32_t type) {
  return type == EventType::keyDown || type == EventType::keyUp || type == EventType::flagsChanged;
}

// sourceOfSessionEvent returns this by reference when it finds no keyboard, so it has to outlive
// the call.
const KeyboardSource kEmptySource;

constexpr const char* kMissionControl = "/System/Applications/Mission Control.app";

}  // namespace

InputEngine::InputEngine(const Platform& platform, ShowDesktop showDesktop)
    : platform_(platform),
      switcher_(platform),
      snapper_(std::make_unique<WindowSnapper>(platform)),
      showDesktop_(std::move(showDesktop)),
      keyboardSources_(platform.deviceRegistry, platform.hid, platform.permissions) {
  // With this default showDesktop_ is never empty, and freshKeyDown can call it without a test.
  if (!showDesktop_) showDesktop_ = [this] { toggleDesktop(); };
  // The observer below reports only later activations, so the application already in front is read
  // once here.
  if (auto front = platform.workspace.frontmostApplication()) {
    front_ = FrontApplication{front->pid, front->bundleIdentifier};
  }
  keyboardSources_.didDisconnect = lifetime_.guard(
      [this](std::uint64_t sender) { keyboardDisconnected(sender); });
  activationObserver_ = platform.workspace.onDidActivateApplication(
      lifetime_.guard([this](const RunningApplication& app) {
        front_ = FrontApplication{app.pid, app.bundleIdentifier};
        updateFocusTracking();
      }));
  spaceObserver_ = platform.workspace.onActiveSpaceDidChange(
      lifetime_.guard([this] { switcherSpaceChanged(); }));
}

InputEngine::~InputEngine() {
  // Comes first, while the members are all still there: stop calls into the switcher, the keyboard
  // sources and keyboardChanged.
  stop();
  activationObserver_.reset();
  spaceObserver_.reset();
}

std::optional<std::int32_t> InputEngine::frontPID() const {
  return front_ ? std::optional<std::int32_t>(front_->pid) : std::nullopt;
}

std::optional<std::int32_t> InputEngine::frontPIDNow() const {
  const auto front = platform_.workspace.frontmostApplication();
  return front ? std::optional<std::int32_t>(front->pid) : std::nullopt;
}

void InputEngine::start() {
  if (tap_) {
    // The system disabled the tap and no notification of it re-enabled it.
    if (!tap_->isEnabled()) {
      recoverFromDisabledTap();
      // The focus tracking may have run while the tap was off and stopped watching the front
      // application. It reads the tap's state again here.
      updateFocusTracking();
    }
    return;
  }
  auto tap = platform_.eventTaps.create(
      TapLocation::session, TapPlacement::headInsert, TapOptions::filter, kSessionEvents,
      [this](EventTapProxy& proxy, std::uint32_t type, Event& event) {
        return tapCallback(proxy, type, event);
      });
  // Nothing has been started yet at this point, so a later start simply tries again from the
  // beginning.
  if (!tap) return;
  tap_ = std::move(tap);
  keyboardSources_.start();
  source_ = tap_->createRunLoopSource();
  source_->addToMainRunLoop();
  tap_->enable(true);
  // Has to follow enable: the focus tracking asks isTapEnabled, and before that it would take the
  // engine for stopped and watch nothing.
  updateFocusTracking();
}

void InputEngine::stop() {
  keyboardSources_.stop();
  if (lastKeyboard_) {
    // Emptied before the callback, so that its argument and lastKeyboard() both say that there is
    // no keyboard.
    lastKeyboard_.reset();
    if (keyboardChanged) keyboardChanged(lastKeyboard_);
  }
  if (tap_) tap_->invalidate();
  if (source_) source_->removeFromMainRunLoop();
  tap_.reset();
  // Runs after tap_ is gone, so isTapEnabled is false and the per-application tap, the focus watch
  // and the inventory tracking are all turned off by the same code that turns them on.
  updateFocusTracking();
  source_.reset();
  // Without a tap the releases of these keys are not heard, and a record left here would answer
  // for a press from before the next start.
  held_.clear();
  mouse_.clear();
  translator_.clear();
  closeSwitcher();
}

void InputEngine::recoverFromDisabledTap() {
  // Keys and modifiers held stay recorded: their releases still undo what their presses did,
  // so nothing stays down in an application and no release arrives there without its press.
  // Button presses are let go without acting, and the switcher closes.
  mouse_.cancelPresses();
  closeSwitcher();
  if (tap_) tap_->enable(true);
}

TapAnswer InputEngine::tapCallback(EventTapProxy& proxy, std::uint32_t type, Event& event) {
  const KeyboardSource& source = sourceOfSessionEvent(type, event);
  TapAnswer answer = handle(type, event, source, &proxy, true);
  if (isKeyEvent(type)) {
    // The event that goes out is noted, not the one that came in. A remapped key leaves with
    // another key code, and the stamp must equal what the per-application tap will see. A
    // swallowed key has nothing to note.
    if (const Event* forwarded = answer.outgoing(event))
      appKeyboardEvents().noteForwarded(*forwarded);
  }
  return answer;
}

const KeyboardSource& InputEngine::sourceOfSessionEvent(std::uint32_t type, const Event& event) {
  if (!isKeyEvent(type)) return kEmptySource;
  const std::int64_t sender = event.integerField(KeyboardSourceResolver::senderField);
  if (sender != 0) return keyboardSources_.lookup(static_cast<std::uint64_t>(sender));
  // From hardware without a sender: the keyboard whose report has the event's time. Auto-repeats
  // come from the window server, never with a report of their own: a report of another keyboard
  // at the same moment would only name the wrong one.
  if (event.integerField(EventField::sourceUnixProcessID) == 0 &&
      event.integerField(EventField::keyboardAutorepeat) == 0) {
    if (const KeyboardSource* found = keyboardSources_.reports().find(event.timestamp())) {
      return *found;
    }
  }
  return kEmptySource;
}

TapAnswer InputEngine::applicationCallback(std::uint32_t type, Event& event, std::int32_t pid) {
  // The settings in use were derived for front_, so an event delivered to another process would be
  // judged by the wrong application's rules.
  if (!front_ || front_->pid != pid) return TapAnswer::pass();
  const std::int64_t sender = event.integerField(KeyboardSourceResolver::senderField);
  const KeyboardSource& source = sender != 0
                                     ? keyboardSources_.lookup(static_cast<std::uint64_t>(sender))
                                     : kEmptySource;
  // With localDelivery false, pressOf takes the sender and key code as they are and does not look
  // for another press they might belong to.
  return handle(type, event, source, nullptr, false);
}

AppKeyboardEvents& InputEngine::appKeyboardEvents() {
  // Made on first use and then kept, since the noted stamps must last from one event to the next.
  if (!appKeyboardEvents_) {
    appKeyboardEvents_ = std::make_unique<AppKeyboardEvents>(
        platform_.eventTaps, [this](std::uint32_t type, Event& event, std::int32_t pid) {
          return applicationCallback(type, event, pid);
        });
  }
  return *appKeyboardEvents_;
}

void InputEngine::setConfig(Configuration config) {
  // The new configuration is in place before configChanged runs, because the functions called from
  // there read config_. The old one serves only for comparison.
  const Configuration old = std::exchange(config_, std::move(config));
  configChanged(old);
}

void InputEngine::configChanged(const Configuration& old) {
  const MouseOptions mouse = config_.mouse();
  if (config_.paused || !mouse.enabled) {
    mouse_.cancelPresses();
    // While this is empty, handle gives mouse_ a null pointer in place of options. Presses in
    // progress are cancelled first, as they began under options that no longer hold.
    mouseOptions_.reset();
  } else {
    mouseOptions_ = mouse;
  }
  // An open switcher stays only when nothing it was opened with has changed. A new entry in
  // excludedApps leaves it open, a new switchKey closes it, and so does pausing.
  const bool switcherSurvives = !config_.paused && config_.switcherOn &&
                                config_.switchKey == old.switchKey &&
                                config_.switcher() == old.switcher() &&
                                config_.includeMinimized == old.includeMinimized;
  if (!switcherSurvives) closeSwitcher();
  updateFocusTracking();
}

// Falls back to the configuration for all keyboards when the kind is unknown or has none of its
// own. The reference points into fields that updateFocusTracking assigns anew, so don't keep it
// beyond the event at hand.
const Configuration& InputEngine::settings(std::optional<KeyboardKind> kind) const {
  if (kind && deviceKeyboards_[kindIndex(*kind)]) return *deviceKeyboards_[kindIndex(*kind)];
  return allKeyboards_;
}

// Derives again everything that depends on the configuration, the front application and whether
// the tap runs. It must be called after a change to any of the three, or events go on being
// decided by the earlier state.
void InputEngine::updateFocusTracking() {
  std::optional<std::string_view> bundle;
  // A view of the string inside front_, valid only until front_ is next assigned.
  if (front_ && front_->bundle) bundle = *front_->bundle;
  allKeyboards_ = config_.keyboardConfiguration(bundle, std::nullopt);
  for (KeyboardKind kind : {KeyboardKind::builtIn, KeyboardKind::external}) {
    deviceKeyboards_[kindIndex(kind)] = config_.keyboardConfiguration(bundle, kind);
  }
  const std::string_view id = bundle.value_or(std::string_view());
  frontExcluded_ = std::find(config_.excludedApps.begin(), config_.excludedApps.end(), id) !=
                   config_.excludedApps.end();

  // A switcher opened with one modifier cannot go on when that keyboard now uses another.
  if (switcherHasUncommittedSession()) {
    // A switcher opened by browseWindows has no source, so the configuration for all keyboards
    // decides for it.
    const Configuration& resolved = settings(switcherSource_ ? switcherSource_->kind
                                                             : std::nullopt);
    if (switchModifiers(resolved.switchKey) != switcherTrigger_) closeSwitcher();
  }

  // A tap that exists but is disabled counts as not running. Nothing is noted as forwarded then,
  // so the per-application tap would take ordinary keys for ones the session tap had missed.
  const bool running = isTapEnabled();
  appKeyboardEvents().watch(running ? frontPID() : std::nullopt);

  const bool tracking = running && config_.switcherOn && !config_.paused;
  const SwitcherOptions options = config_.switcher();
  const bool fullSizePreview = options.style == SwitcherStyle::thumbnails ||
                               options.showsFullSizePreview();
  switcherRememberPreviews(tracking && fullSizePreview && options.remembersPreviews());
  switcherWatchFocus(tracking ? frontPID() : std::nullopt);
  switcherTrackInventory(tracking, frontPID());
}

void InputEngine::setLastKeyboard(const KeyboardSource& source) {
  // Called for each fresh key or modifier press, so keyboardChanged hears only of a real change
  // and not of every key typed.
  if (lastKeyboard_ == source) return;
  lastKeyboard_ = source;
  if (keyboardChanged) keyboardChanged(lastKeyboard_);
}

void InputEngine::keyboardDisconnected(std::uint64_t sender) {
  if (lastKeyboard_ && lastKeyboard_->sender == sender) {
    lastKeyboard_.reset();
    if (keyboardChanged) keyboardChanged(lastKeyboard_);
  }
  // The keyboard can no longer send the releases that would clear these records. Those of other
  // keyboards stay, as the sender tells them apart.
  held_.removeSender(sender);
  translator_.remove(sender);
  // Otherwise the switcher could wait for this keyboard to let go of the trigger modifier.
  if (switcherSource_ && switcherSource_->sender == sender) closeSwitcher();
}

std::optional<Event> InputEngine::ownWindowScroll(const DeviceScroll& scroll,
                                                  std::uint64_t flags) {
  Event event = scrollEvent(scroll, false);
  event.setFlags(flags);
  // The first event is made as not inverted, mainly to ask the system about the scroll direction;
  // no answer counts as not inverted. If it is inverted, a new event is made, and the flags must
  // be set again on that one.
  if (platform_.events.isDirectionInvertedFromDevice(event).value_or(false)) {
    event = scrollEvent(scroll, true);
    event.setFlags(flags);
  }
  if (!isTapEnabled()) return event;
  // Stands in for the tap's proxy. With a null proxy ChordSender::send would return false; with
  // this one it reports the chord as sent while its two events go nowhere.
  class Nowhere final : public EventTapProxy {
   public:
    void postEvent(const Event&) override {}
  } nowhere;
  const TapAnswer answer = handle(EventType::scrollWheel, event, kEmptySource, &nowhere, true);
  if (const Event* received = answer.outgoing(event)) return *received;
  return std::nullopt;
}

void InputEngine::browseWindows() {
  if (!isTapEnabled() || !config_.switcherOn || config_.paused) return;
  // No keyboard opened this session: clearing the source keeps a disconnecting keyboard from
  // closing it, and the trigger comes from the configuration for all keyboards.
  switcherSource_.reset();
  switcherTrigger_ = switchModifiers(allKeyboards_.switchKey);
  switcherCycle(false, true);
}

void InputEngine::toggleDesktop() {
  // Mission Control with the argument "1" reveals the desktop, or brings the windows back.
  const Workspace::OpenConfiguration configuration{
      .arguments = {"1"}, .activates = false, .createsNewApplicationInstance = true};
  // The completion may come on any thread, after the engine went: it reaches only the platform,
  // which outlives the engine, and beeps on the main queue while the engine is there.
  Scheduler& scheduler = platform_.scheduler;
  Workspace& workspace = platform_.workspace;
  workspace.openApplication(
      kMissionControl, configuration,
      [&scheduler, &workspace, token = lifetime_.token()](const std::optional<std::string>& error) {
        if (!error) return;
        // The token is tested inside the posted block, since the engine may go between the
        // completion and the block's turn on the main queue.
        scheduler.main().post([&workspace, token] {
          if (token.isAlive()) workspace.beep();
        });
      });
}

}  // namespace tarnwick
