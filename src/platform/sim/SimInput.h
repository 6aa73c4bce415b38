#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/Geometry.h"
#include "platform/ScrollEvents.h"
#include "platform/sim/SimEventState.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

class SimDevices;
class SimEventTaps;

// Where a mouse button's press goes.
enum class SimPressTarget { frontApplication, system };

// The user's hands on the world's keyboards and mice. It knows which keys each keyboard holds
// and which buttons are held, stamps every event with the modifier state of all keyboards
// together (as the window server does: a modifier held on one keyboard shows on the events of
// every other), and sends the events through the event stream as the hardware would: a HID
// report, then the key event (SimEventTaps::typeOnKeyboard). Its state is guarded by the world's
// lock; events are sent after it is released.
class SimInput {
 public:
  SimInput(SimWorldCore& world, SimEventState& eventState, const SimDevices& devices,
           SimEventTaps& eventTaps)
      : world_(world), eventState_(eventState), devices_(devices), eventTaps_(eventTaps) {}
  SimInput(const SimInput&) = delete;
  SimInput& operator=(const SimInput&) = delete;

  // --- Keyboards (`keyboard`: the HID device's registry entry ID) ---
  // Presses a key: a key down, or a flags-changed event for a modifier key (caps lock toggles
  // its flag). False when there is no such keyboard or the key is held on it already.
  bool pressKey(std::uint64_t keyboard, std::uint16_t keyCode);
  // False when the key is not held on that keyboard.
  bool releaseKey(std::uint64_t keyboard, std::uint16_t keyCode);
  // An auto-repeat of a held key that is no modifier.
  bool repeatKey(std::uint64_t keyboard, std::uint16_t keyCode);
  // Presses the modifier keys in order and the key, then releases them in reverse order.
  bool typeShortcut(std::uint64_t keyboard, std::uint16_t keyCode,
                    const std::vector<std::uint16_t>& modifierKeys = {});
  // Lets go of every key the keyboard holds, modifiers last. The world does this before it
  // unplugs a keyboard, as the HID system releases the keys of a device that goes away.
  void releaseAllKeys(std::uint64_t keyboard);
  std::set<std::uint16_t> keysHeld(std::uint64_t keyboard) const;
  // The modifier flags (device bits, general flags, caps lock) the next event carries.
  std::uint64_t modifierFlags() const;

  // --- The mouse ---
  // Buttons: 0 left, 1 right, 2 middle, 3 and 4 the side buttons. False when the button is
  // already held (press) or not held (release). A press goes to the front application, or with
  // `SimPressTarget::system` to the system's own surface under the pointer (the menu bar, the
  // Dock), which every tap of all processes hears and no application receives; the button's
  // drags and release go where its press went.
  bool pressButton(std::int64_t button, SimPressTarget target = SimPressTarget::frontApplication);
  bool releaseButton(std::int64_t button);
  void click(std::int64_t button);
  // Moves the pointer; while buttons are held, as a drag of the lowest held button.
  void moveTo(Point location);
  std::set<std::int64_t> buttonsHeld() const;
  // A scroll of the mouse's wheel or of a trackpad at the pointer (platform/ScrollEvents.h). The
  // system reports the deltas inverted while natural scrolling is on
  // (SimDesktop::setNaturalScrolling).
  void scroll(const DeviceScroll& scroll);
  // A mouse wheel turned by `vertical` and `horizontal` lines (positive: up and left, as
  // classic scrolling reports them) in `steps` notches.
  void scrollWheel(std::int64_t vertical, std::int64_t horizontal = 0, std::int64_t steps = 1);
  // Continuous scrolling from a trackpad, in points, in the phase of its gesture (1 began,
  // 2 changed, 4 ended; 0 for momentum, which then carries `momentumPhase`).
  void scrollTrackpad(double vertical, double horizontal = 0, std::int64_t phase = 2,
                      std::int64_t momentumPhase = 0);

 private:
  std::uint64_t flagsLocked() const;
  void sendMouse(std::uint32_t type, std::int64_t button, SimPressTarget target);

  SimWorldCore& world_;
  SimEventState& eventState_;
  const SimDevices& devices_;
  SimEventTaps& eventTaps_;
  std::map<std::uint64_t, std::set<std::uint16_t>> keysHeld_;  // by keyboard
  std::set<std::int64_t> buttonsHeld_;
  std::set<std::int64_t> heldOnSystem_;  // buttons pressed on the menu bar or the Dock
  bool capsLock_ = false;
};

}  // namespace tarnwick
