#pragma once

// A simulated desktop with the input engine running, driven by a stream of choices: keys
// pressed, repeated and released on several keyboards, modifier presses, layout and
// configuration changes, application switches, keyboard unplugs, tap-disabled notices, mouse
// buttons, wheels and drags, and key events a program posts to the front application. Once
// everything is released, the stream must be whole: the engine holds nothing, the window switcher
// the hands opened is closed again, and every key and button the applications saw go down they
// saw come up, with no modifier left set.
//
// Shared by the property test (choices from a seeded generator) and the fuzz target (choices
// from the fuzzer's bytes). The fuzz target keeps one world and resets it between inputs:
// starting the engine and the keyboards' first lookups cost more than most inputs do.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/input/InputEngine.h"

namespace tarnwick::test_support {

// Choices read from bytes: each pick takes one byte; once the bytes run out every pick is 0.
class ByteChoices {
 public:
  explicit ByteChoices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t pick(std::size_t count) {
    if (count <= 1) return 0;
    if (next_ >= bytes_.size()) {
      next_ = bytes_.size() + 1;
      return 0;
    }
    return bytes_[next_++] % count;
  }
  bool exhausted() const { return next_ >= bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

class EventStreamWorld {
 public:
  // With Input Monitoring, the keyboard that does not name itself is told by its reports.
  explicit EventStreamWorld(bool inputMonitoring);
  EventStreamWorld(const EventStreamWorld&) = delete;
  EventStreamWorld& operator=(const EventStreamWorld&) = delete;

  // One step of the stream, chosen from `choices`.
  void step(ByteChoices& choices);
  // Lets go of every key and button and runs what is queued.
  void releaseEverything();
  // What broke the invariants, with the steps that led there; empty when the stream is whole.
  std::vector<std::string> violations();
  // Back to the world as built, for the next stream: everything released, the windows, their
  // stacking, configuration, front application, pointer and tap as they started, the order windows
  // were used in, what the applications received and the trace forgotten. Keyboards plugged in
  // again keep their new registry entries. Later reports and events are stamped after every
  // earlier one, so none is taken for another.
  void reset();

  const std::vector<std::string>& trace() const { return trace_; }
  // How often the hands opened the window switcher.
  int switcherOpenings() const { return switcherOpenings_; }
  int desktopShown() const { return desktopShown_; }
  int clipboardRequests() const { return clipboardRequests_; }
  SimDesktop& desktop() { return desktop_; }

 private:
  struct Keyboard {
    std::string name;
    SimTransport transport;
    bool apple;
    bool stampsSender;
    std::uint64_t id = 0;
  };

  void pressKey(ByteChoices& choices);
  // The switcher's gesture begun: a switch modifier held, then Tab pressed (with Shift or not).
  void switchWindows(ByteChoices& choices);
  void releaseKey(ByteChoices& choices, bool repeat);
  void changeConfiguration(ByteChoices& choices);
  void switchApplication(ByteChoices& choices);
  void replugKeyboard(ByteChoices& choices);
  void disableTap(ByteChoices& choices);
  void useMouse(ByteChoices& choices);
  void postToFrontApplication(ByteChoices& choices);
  std::uint64_t plugIn(Keyboard& keyboard);
  // Notes in the trace when the switcher opened or closed.
  void noteSwitcher();
  // Ends the stream's delayed work and leaves a gap no report or event of it reaches across.
  void settle();
  // A new engine, started, in place of the one there was.
  void startEngine();

  ManualScheduler scheduler_;
  SimDesktop desktop_{scheduler_};
  std::vector<Keyboard> keyboards_;
  int desktopShown_ = 0;
  int clipboardRequests_ = 0;
  bool switcherOpen_ = false;
  int switcherOpenings_ = 0;
  std::unique_ptr<InputEngine> engine_;
  std::vector<std::string> trace_;
};

// --- Implementation -------------------------------------------------------------------------

namespace event_stream {

constexpr std::int32_t kEditor = 101, kTerminal = 102, kMail = 103;
// Keys the hands press: letters with preset rules, Tab, arrows, Home (remapped to another key),
// F4, Delete, Escape, Return, and the eight modifier keys.
constexpr std::uint16_t kKeys[] = {0,   8,  9,  2,  6,  1,  48, 123, 124, 125, 126, 115,
                                   118, 51, 53, 36, 59, 62, 58, 61,  55,  54,  56,  60};
// Keys only programs post, so that a posted press never meets a press held on a keyboard.
constexpr std::uint16_t kPostedKeys[] = {7, 119, 17};

inline bool isModifierKey(std::uint16_t key) { return key >= 54 && key <= 62 && key != 57; }

inline ModifierLayout randomLayout(ByteChoices& choices) {
  ModifierLayout layout;
  for (std::size_t swaps = 1 + choices.pick(2); swaps > 0; --swaps) {
    layout.assign(static_cast<ModifierKey>(choices.pick(4)),
                  static_cast<ModifierKey>(choices.pick(4)));
  }
  return layout;
}

inline MouseButtonBinding randomBinding(ByteChoices& choices) {
  return {static_cast<MouseButtonAction>(choices.pick(7)), Shortcut{14, Modifiers::command}};
}

// A window of its own for each application, listed in its Window menu, so that the switcher
// opened by the hands has somewhere to go.
inline SimApplication streamApplication(std::int32_t pid, std::string bundle, std::string name) {
  SimWindow window;
  window.number = static_cast<std::uint32_t>(pid) * 10;
  window.title = name;
  window.frame = {{static_cast<double>(pid), 100}, {600, 400}};
  SimMenu menu;
  menu.title = "Window";
  menu.listsWindows = true;
  return {.pid = pid,
          .bundleIdentifier = std::move(bundle),
          .name = std::move(name),
          .windows = {window},
          .menus = {menu}};
}

inline std::vector<SimApplication> streamApplications() {
  return {streamApplication(kEditor, "com.example.Editor", "Editor"),
          streamApplication(kTerminal, "com.apple.Terminal", "Terminal"),
          streamApplication(kMail, "com.example.Mail", "Mail")};
}

}  // namespace event_stream

inline EventStreamWorld::EventStreamWorld(bool inputMonitoring) {
  using namespace event_stream;
  // As on a Mac that has been up a while: an event or report stamped zero counts as unstamped,
  // and a reset world never starts at zero either.
  settle();
  desktop_.addDisplay(
      {.id = 1, .frame = {{0, 0}, {1440, 900}}, .visibleFrame = {{0, 0}, {1440, 875}}});
  for (auto& application : streamApplications()) desktop_.addApplication(std::move(application));
  desktop_.setFrontApplication(kEditor);
  desktop_.setPermissions({.accessibility = true, .inputMonitoring = inputMonitoring});
  keyboards_ = {{"Built-in Keyboard", SimTransport::builtIn, true, true},
                {"PC Keyboard", SimTransport::usb, false, true},
                {"Magic Keyboard", SimTransport::bluetooth, true, true},
                {"Quiet Keyboard", SimTransport::usb, false, false}};
  for (auto& keyboard : keyboards_) plugIn(keyboard);
  startEngine();
}

inline void EventStreamWorld::startEngine() {
  engine_.reset();
  engine_ = std::make_unique<InputEngine>(desktop_.platform(), [this] { ++desktopShown_; });
  engine_->clipboardRequested = [this] { ++clipboardRequests_; };
  engine_->start();
  scheduler_.runUntilIdle();
}

inline std::uint64_t EventStreamWorld::plugIn(Keyboard& keyboard) {
  SimKeyboard made;
  made.name = keyboard.name;
  made.transport = keyboard.transport;
  made.apple = keyboard.apple;
  made.vendorID = keyboard.apple ? 0x5AC : 0x46D;
  made.stampsSender = keyboard.stampsSender;
  keyboard.id = desktop_.addKeyboard(made);
  return keyboard.id;
}

inline void EventStreamWorld::step(ByteChoices& choices) {
  switch (choices.pick(21)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: pressKey(choices); break;
    case 5:
    case 6:
    case 7:
    case 8: releaseKey(choices, false); break;
    case 9: releaseKey(choices, true); break;
    case 10:
    case 11: {
      // Zero now and then: two keyboards report at one instant and cannot be told apart.
      static constexpr int kMilliseconds[] = {0, 1, 7, 40};
      scheduler_.advance(milliseconds(kMilliseconds[choices.pick(4)]));
      break;
    }
    case 12: changeConfiguration(choices); break;
    case 13: switchApplication(choices); break;
    case 14: replugKeyboard(choices); break;
    case 15: disableTap(choices); break;
    case 16:
    case 17: useMouse(choices); break;
    case 18: postToFrontApplication(choices); break;
    case 19:
      trace_.push_back("run queued work");
      scheduler_.runUntilIdle();
      break;
    case 20: switchWindows(choices); break;
  }
  noteSwitcher();
}

inline void EventStreamWorld::noteSwitcher() {
  const bool open = engine_->switcher().session() != nullptr;
  if (open == switcherOpen_) return;
  switcherOpen_ = open;
  if (open) ++switcherOpenings_;
  trace_.push_back(open ? "the switcher opens" : "the switcher closes");
}

inline void EventStreamWorld::pressKey(ByteChoices& choices) {
  auto& keyboard = keyboards_[choices.pick(keyboards_.size())];
  const std::uint16_t key = event_stream::kKeys[choices.pick(std::size(event_stream::kKeys))];
  if (desktop_.input().pressKey(keyboard.id, key)) {
    trace_.push_back("press " + std::to_string(key) + " on " + keyboard.name);
  }
}

inline void EventStreamWorld::switchWindows(ByteChoices& choices) {
  // Left and right Option, Control and Command: whichever the configuration's switch key is.
  static constexpr std::uint16_t kTriggers[] = {58, 61, 59, 62, 55, 54};
  auto& keyboard = keyboards_[choices.pick(keyboards_.size())];
  SimInput& hands = desktop_.input();
  const std::uint16_t trigger = kTriggers[choices.pick(std::size(kTriggers))];
  hands.pressKey(keyboard.id, trigger);
  const bool shift = choices.pick(3) == 0;
  if (shift) hands.pressKey(keyboard.id, 56);
  hands.pressKey(keyboard.id, 48);
  trace_.push_back("switch windows: " + std::to_string(trigger) + (shift ? "+Shift" : "") +
                   "+Tab on " + keyboard.name);
}

inline void EventStreamWorld::releaseKey(ByteChoices& choices, bool repeat) {
  auto& keyboard = keyboards_[choices.pick(keyboards_.size())];
  std::vector<std::uint16_t> held;
  for (std::uint16_t key : desktop_.input().keysHeld(keyboard.id)) {
    if (!repeat || !event_stream::isModifierKey(key)) held.push_back(key);
  }
  if (held.empty()) return;
  const std::uint16_t key = held[choices.pick(held.size())];
  if (repeat) {
    desktop_.input().repeatKey(keyboard.id, key);
    trace_.push_back("repeat " + std::to_string(key) + " on " + keyboard.name);
  } else {
    desktop_.input().releaseKey(keyboard.id, key);
    trace_.push_back("release " + std::to_string(key) + " on " + keyboard.name);
  }
}

inline void EventStreamWorld::changeConfiguration(ByteChoices& choices) {
  using namespace event_stream;
  Configuration config;
  config.paused = choices.pick(6) == 0;
  config.mappingsOn = choices.pick(5) != 0;
  config.switcherOn = choices.pick(4) != 0;
  config.switchKey = static_cast<SwitchKey>(choices.pick(3));
  if (choices.pick(2)) config.modifierLayout = randomLayout(choices);
  for (KeyboardKind kind : {KeyboardKind::builtIn, KeyboardKind::external}) {
    if (choices.pick(3) != 0) continue;
    AppKeyboardProfile profile;
    if (choices.pick(2)) profile.modifierLayout = randomLayout(choices);
    if (choices.pick(3) == 0) profile.mappingsEnabled = false;
    if (choices.pick(3) == 0) profile.switchKey = static_cast<SwitchKey>(choices.pick(3));
    config.setProfile({std::nullopt, kind}, profile);
  }
  if (choices.pick(3) == 0) {
    AppKeyboardProfile editor;
    editor.modifierLayout = randomLayout(choices);
    editor.rules.push_back(
        {"editor.a", "A to End", {0, {}}, Shortcut{124, Modifiers::command}, true});
    config.setAppProfile("com.example.Editor", editor);
  }
  if (choices.pick(4) == 0) config.excludedApps.push_back("com.example.Editor");
  MouseOptions mouse;
  mouse.enabled = choices.pick(4) != 0;
  mouse.vertical = static_cast<WheelDirection>(choices.pick(3));
  mouse.horizontal = static_cast<WheelDirection>(choices.pick(3));
  mouse.fixedSteps = choices.pick(2);
  mouse.lines = static_cast<std::int64_t>(choices.pick(14));
  mouse.controlZoom = choices.pick(2);
  mouse.middle = randomBinding(choices);
  mouse.fourth = randomBinding(choices);
  mouse.fifth = randomBinding(choices);
  config.setMouse(mouse);
  if (choices.pick(3) == 0) {
    ClipboardOptions clipboard;
    clipboard.enabled = true;
    config.setClipboard(clipboard);
  }
  engine_->setConfig(config);
  trace_.push_back("new configuration");
}

inline void EventStreamWorld::switchApplication(ByteChoices& choices) {
  static constexpr std::int32_t kApplications[] = {event_stream::kEditor, event_stream::kTerminal,
                                                   event_stream::kMail};
  const std::int32_t pid = kApplications[choices.pick(3)];
  desktop_.setFrontApplication(pid);
  // The activation is heard on the main queue, now or after some more events.
  if (choices.pick(2)) scheduler_.runUntilIdle();
  trace_.push_back("switch to " + std::to_string(pid));
}

inline void EventStreamWorld::replugKeyboard(ByteChoices& choices) {
  auto& keyboard = keyboards_[choices.pick(keyboards_.size())];
  desktop_.removeKeyboard(keyboard.id);
  if (choices.pick(2)) scheduler_.runUntilIdle();
  plugIn(keyboard);
  trace_.push_back("replug " + keyboard.name);
}

inline void EventStreamWorld::disableTap(ByteChoices& choices) {
  const auto taps = desktop_.eventTaps().taps();
  for (const auto& tap : taps) {
    if (tap.pid || tap.location != TapLocation::session) continue;
    switch (choices.pick(3)) {
      case 0: desktop_.eventTaps().disableBySystem(tap.id, false); break;
      case 1: desktop_.eventTaps().disableBySystem(tap.id, true); break;
      default:
        // The notice is still on its way; the application model's check starts it again.
        desktop_.eventTaps().disableBySystem(tap.id, false, false);
        engine_->start();
        break;
    }
    trace_.push_back("tap disabled");
    return;
  }
}

inline void EventStreamWorld::useMouse(ByteChoices& choices) {
  SimInput& hands = desktop_.input();
  switch (choices.pick(5)) {
    case 0:
    case 1: {
      const auto button = static_cast<std::int64_t>(choices.pick(5));
      if (!hands.pressButton(button)) hands.releaseButton(button);
      trace_.push_back("button " + std::to_string(button));
      break;
    }
    case 2:
      hands.moveTo(
          {static_cast<double>(choices.pick(200)), static_cast<double>(choices.pick(200))});
      trace_.push_back("move");
      break;
    case 3: {
      const auto lines = static_cast<std::int64_t>(choices.pick(7)) - 3;
      hands.scrollWheel(lines, static_cast<std::int64_t>(choices.pick(3)) - 1,
                        1 + static_cast<std::int64_t>(choices.pick(3)));
      trace_.push_back("wheel " + std::to_string(lines));
      break;
    }
    default:
      hands.scrollTrackpad(static_cast<double>(choices.pick(40)) - 20, 0, 2);
      trace_.push_back("trackpad");
      break;
  }
}

inline void EventStreamWorld::postToFrontApplication(ByteChoices& choices) {
  const auto front = desktop_.frontApplication();
  if (!front) return;
  const std::uint16_t key =
      event_stream::kPostedKeys[choices.pick(std::size(event_stream::kPostedKeys))];
  const std::uint64_t flags = choices.pick(2) ? EventFlag::control : 0;
  for (bool down : {true, false}) {
    Event event(down ? EventType::keyDown : EventType::keyUp);
    event.setFlags(flags);
    event.setTimestamp(desktop_.eventTimestamp());
    event.setIntegerField(EventField::keyboardKeycode, key);
    event.setIntegerField(EventField::sourceUnixProcessID, 900);
    desktop_.eventTaps().postToProcess(*front, event);
  }
  trace_.push_back("program posts " + std::to_string(key));
}

inline void EventStreamWorld::releaseEverything() {
  SimInput& hands = desktop_.input();
  for (const auto& keyboard : keyboards_) hands.releaseAllKeys(keyboard.id);
  for (std::int64_t button : hands.buttonsHeld()) hands.releaseButton(button);
  scheduler_.runUntilIdle();
  noteSwitcher();
}

inline void EventStreamWorld::settle() {
  // Longer than any delay the engine keeps (the focus filter after a switch, a second).
  static constexpr auto kGap = std::chrono::seconds(5);
  scheduler_.advance(kGap);
  scheduler_.runUntilIdle();
}

inline void EventStreamWorld::reset() {
  releaseEverything();
  // Re-enables a tap the system disabled without notice; a running tap is left as it is.
  engine_->start();
  // Paused, the switcher forgets the order windows were used in and stops watching the windows:
  // what is put back below is not scanned, and no timer runs through the gap. Set going again
  // after it, the engine starts the next stream as a new one starts its first.
  Configuration paused;
  paused.paused = true;
  engine_->setConfig(paused);
  // Snapping shortcuts move the windows.
  for (const auto& made : event_stream::streamApplications()) {
    desktop_.updateApplication(made.pid,
                               [&made](SimApplication& app) { app.windows = made.windows; });
  }
  desktop_.restackAsBuilt();
  desktop_.setFrontApplication(event_stream::kEditor);
  desktop_.setPointer({});
  scheduler_.runUntilIdle();
  // The snapper keeps the frames windows had before their first snap, and no call makes it
  // forget them: a stream that snapped gets a new engine.
  if (!engine_->snapper().remembered().empty()) {
    startEngine();
    engine_->setConfig(paused);
  }
  settle();
  engine_->setConfig(Configuration{});
  scheduler_.runUntilIdle();
  desktop_.eventTaps().clearDelivered();
  trace_.clear();
  desktopShown_ = 0;
  clipboardRequests_ = 0;
  switcherOpen_ = false;
  switcherOpenings_ = 0;
}

inline std::vector<std::string> EventStreamWorld::violations() {
  std::vector<std::string> found;
  if (engine_->heldKeyCount() != 0)
    found.push_back("the engine holds " + std::to_string(engine_->heldKeyCount()) + " keys");
  if (engine_->holdsModifiers()) found.push_back("the engine holds modifier keys");
  if (engine_->pressedButtonCount() != 0) found.push_back("the engine holds buttons");
  if (engine_->switcher().session()) found.push_back("the switcher stays open");
  const SimReceivedInput session = desktop_.eventTaps().received(std::nullopt);
  for (const auto& fault : session.faults) found.push_back("applications got " + fault);
  for (std::uint16_t key : session.keysDown)
    found.push_back("key " + std::to_string(key) + " stays down");
  for (std::int64_t button : session.buttonsDown)
    found.push_back("button " + std::to_string(button) + " stays down");
  if (session.modifierFlags != 0) found.push_back("modifier flags stay set");
  if (!found.empty()) {
    found.push_back("after:");
    found.insert(found.end(), trace_.begin(), trace_.end());
  }
  return found;
}

}  // namespace tarnwick::test_support
