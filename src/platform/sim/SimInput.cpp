/*
 * Keeps which keys and buttons are held and turns each change into events for the taps. The key
 * methods change the held state and work out the flags under the world's lock, then send the event
 * after releasing it, so tap callbacks can call back in. Mouse and scroll events take their flags
 * from the same held keys, and their location from the pointer in the event state. A press or
 * release that changes nothing is refused and sends no event.
 */
#include "platform/sim/SimInput.h"


#include "platform/EventFlags.h"
#include "platform/sim/SimDevices.h"
#include "platform/sim/SimEventTaps.h"

namespace tarnwick {

namespace {

constexpr std::uint16_t kCapsLock = 57;
constexpr std::uint16_t kFunction = 63;

// The flags a held modifier key adds: its side's device bit and its general flag.
std::uint64_t modifierKeyFlags(std::uint16_t code) {
  // The device bit keeps the sides apart while the general flag is shared: with 56 and 60 both
  // held the flags are shift | 0x6, and letting go of 56 leaves shift | 0x4.
  switch (code) {
    case 59: return EventFlag::control | 0x1;
    case 62: return EventFlag::control | 0x2000;
    case 58: return EventFlag::option | 0x20;
    case 61: return EventFlag::option | 0x40;
    case 55: return EventFlag::command | 0x8;
    case 54: return EventFlag::command | 0x10;
    case 56: return EventFlag::shift | 0x2;
    case 60: return EventFlag::shift | 0x4;
    case kFunction: return EventFlag::secondaryFunction;
    default: return 0;
  }
}

bool isModifierKeyCode(std::uint16_t code) { return code >= 54 && code <= 63; }

}  // namespace

std::uint64_t SimInput::flagsLocked() const {
  // Caps Lock counts by its toggled state, not by its key being down. Held modifiers are joined
  // over all keyboards, so Shift on one changes what is typed on another.
  std::uint64_t flags = capsLock_ ? EventFlag::capsLock : 0;
  for (const auto& [keyboard, keys] : keysHeld_) {
    for (std::uint16_t key : keys) flags |= modifierKeyFlags(key);
  }
  return flags;
}

std::uint64_t SimInput::modifierFlags() const {
  const auto locked = world_.lock();
  return flagsLocked();
}

bool SimInput::pressKey(std::uint64_t keyboard, std::uint16_t keyCode) {
  std::uint64_t flags = 0;
  {
    const auto locked = world_.lock();
    const SimKeyboard* found = devices_.keyboardWithEntry(locked, keyboard);
    // Only the keyboard's own registryID is accepted, so its held keys are kept under a single id.
    if (!found || found->registryID != keyboard) return false;
    // A key already down is refused before the toggle below, so Caps Lock cannot flip twice in one
    // press.
    if (!keysHeld_[keyboard].insert(keyCode).second) return false;
    // Flips on the press alone and before the flags are read: the press that turns it on already
    // carries the flag, and its release still does.
    if (keyCode == kCapsLock) capsLock_ = !capsLock_;
    flags = flagsLocked();
  }
  return eventTaps_.typeOnKeyboard(keyboard, keyCode, true, flags);
}

bool SimInput::releaseKey(std::uint64_t keyboard, std::uint16_t keyCode) {
  std::uint64_t flags = 0;
  {
    const auto locked = world_.lock();
    auto held = keysHeld_.find(keyboard);
    // The keyboard itself is not looked up, so the key is forgotten even if the keyboard is gone;
    // typeOnKeyboard() then answers false.
    if (held == keysHeld_.end() || held->second.erase(keyCode) == 0) return false;
    if (held->second.empty()) keysHeld_.erase(held);
    // Read after the erase, so a modifier's own release no longer carries its flag.
    flags = flagsLocked();
  }
  return eventTaps_.typeOnKeyboard(keyboard, keyCode, false, flags);
}

bool SimInput::repeatKey(std::uint64_t keyboard, std::uint16_t keyCode) {
  std::uint64_t flags = 0;
  {
    const auto locked = world_.lock();
    const auto held = keysHeld_.find(keyboard);
    // Only a key that is down can repeat, and modifier keys, Caps Lock among them, never do.
    if (isModifierKeyCode(keyCode) || held == keysHeld_.end() || !held->second.count(keyCode)) {
      return false;
    }
    flags = flagsLocked();
  }
  return eventTaps_.repeatOnKeyboard(keyboard, keyCode, flags);
}

bool SimInput::typeShortcut(std::uint64_t keyboard, std::uint16_t keyCode,
                            const std::vector<std::uint16_t>& modifierKeys) {
  for (std::uint16_t modifier : modifierKeys) {
    if (!pressKey(keyboard, modifier)) return false;
  }
  bool typed = pressKey(keyboard, keyCode);
  // releaseKey() stands first so that && cannot skip it when the press failed.
  typed = releaseKey(keyboard, keyCode) && typed;
  // Modifiers come up in reverse order, after the key, so both of the key's events carry them: for
  // 55 with key 8, down and up both have command | 0x8.
  for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it) releaseKey(keyboard, *it);
  return typed;
}

void SimInput::releaseAllKeys(std::uint64_t keyboard) {
  std::vector<std::uint16_t> keys;
  {
    const auto locked = world_.lock();
    const auto held = keysHeld_.find(keyboard);
    if (held == keysHeld_.end()) return;
    for (std::uint16_t key : held->second) {
      // Ordinary keys go first, so that their releases still carry the flags of the modifiers held
      // with them.
      if (!isModifierKeyCode(key)) keys.push_back(key);
    }
    for (std::uint16_t key : held->second) {
      if (isModifierKeyCode(key)) keys.push_back(key);
    }
  }
  // Works on a copy, because releaseKey() erases from the held set and drops it once empty.
  for (std::uint16_t key : keys) releaseKey(keyboard, key);
}

std::set<std::uint16_t> SimInput::keysHeld(std::uint64_t keyboard) const {
  const auto locked = world_.lock();
  const auto held = keysHeld_.find(keyboard);
  return held == keysHeld_.end() ? std::set<std::uint16_t>{} : held->second;
}

void SimInput::sendMouse(std::uint32_t type, std::int64_t button, SimPressTarget target) {
  Event event(type);
  {
    const auto locked = world_.lock();
    event.setFlags(flagsLocked());
    event.setLocation(eventState_.pointer(locked));
  }
  event.setTimestamp(world_.eventTimestamp());
  event.setIntegerField(EventField::mouseButtonNumber, button);
  if (target == SimPressTarget::system) {
    eventTaps_.postToSystem(event);
  } else {
    eventTaps_.post(event);
  }
}

bool SimInput::pressButton(std::int64_t button, SimPressTarget target) {
  {
    const auto locked = world_.lock();
    if (!buttonsHeld_.insert(button).second) return false;
    // Remembers where the press went, so that drags and the release follow it there.
    if (target == SimPressTarget::system) heldOnSystem_.insert(button);
  }
  sendMouse(button == 0   ? EventType::leftMouseDown
            : button == 1 ? EventType::rightMouseDown
                          : EventType::otherMouseDown,
            button, target);
  return true;
}

bool SimInput::releaseButton(std::int64_t button) {
  SimPressTarget target = SimPressTarget::frontApplication;
  {
    const auto locked = world_.lock();
    if (buttonsHeld_.erase(button) == 0) return false;
    if (heldOnSystem_.erase(button)) target = SimPressTarget::system;
  }
  sendMouse(button == 0   ? EventType::leftMouseUp
            : button == 1 ? EventType::rightMouseUp
                          : EventType::otherMouseUp,
            button, target);
  return true;
}

void SimInput::click(std::int64_t button) {
  // A button that is already down stays down: the refused press keeps the click from ending the
  // earlier hold.
  if (pressButton(button)) releaseButton(button);
}

void SimInput::moveTo(Point location) {
  std::optional<std::int64_t> dragged;
  SimPressTarget target = SimPressTarget::frontApplication;
  {
    const auto locked = world_.lock();
    // The set is ordered, so the lowest button names the drag: with 0 and 2 held it is a left
    // drag, sent where button 0 was pressed.
    if (!buttonsHeld_.empty()) dragged = *buttonsHeld_.begin();
    if (dragged && heldOnSystem_.count(*dragged)) target = SimPressTarget::system;
  }
  // Must precede sendMouse(), which reads the pointer back for the event's location. Without a
  // held button only the pointer moves and no event is sent.
  eventState_.setPointer(location);
  if (!dragged) return;
  sendMouse(*dragged == 0   ? EventType::leftMouseDragged
            : *dragged == 1 ? EventType::rightMouseDragged
                            : EventType::otherMouseDragged,
            *dragged, target);
}

std::set<std::int64_t> SimInput::buttonsHeld() const {
  const auto locked = world_.lock();
  return buttonsHeld_;
}

void SimInput::scroll(const DeviceScroll& scroll) {
  std::uint64_t flags = 0;
  Point pointer;
  bool natural = false;
  {
    // Flags, pointer and scroll direction are read under one lock, so they belong to the same
    // moment.
    const auto locked = world_.lock();
    flags = flagsLocked();
    pointer = eventState_.pointer(locked);
    natural = eventState_.naturalScrolling(locked);
  }
  Event event = scrollEvent(scroll, natural);
  event.setFlags(flags);
  event.setLocation(pointer);
  event.setTimestamp(world_.eventTimestamp());
  eventTaps_.post(event);
}

void SimInput::scrollWheel(std::int64_t vertical, std::int64_t horizontal, std::int64_t steps) {
  scroll({.vertical = static_cast<double>(vertical),
          .horizontal = static_cast<double>(horizontal),
          .steps = steps});
}

void SimInput::scrollTrackpad(double vertical, double horizontal, std::int64_t phase,
                              std::int64_t momentumPhase) {
  // The phases are passed on as given; sending them in a sensible order is up to the caller.
  scroll({.vertical = vertical,
          .horizontal = horizontal,
          .continuous = true,
          .phase = phase,
          .momentumPhase = momentumPhase});
}

}  // namespace tarnwick
