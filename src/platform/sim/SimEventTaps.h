#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/DeviceRegistry.h"
#include "platform/EventTaps.h"
#include "platform/sim/SimEventState.h"
#include "platform/sim/SimPermissionState.h"
#include "platform/sim/SimReceivedInput.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

class SimDevices;
class SimHidSystem;
class SimPasteboard;

struct SimKeyboard;

// A live event tap as the world sees it.
struct SimTapInfo {
  std::uint64_t id = 0;
  TapLocation location = TapLocation::session;
  std::optional<std::int32_t> pid;  // set for a tap on one process
  TapOptions options = TapOptions::filter;
  EventMask mask = 0;
  bool enabled = false;
  bool inRunLoop = false;
};

// The world's event stream with its taps. An event runs through the HID, session and
// annotated-session taps in their order, then through the taps of the process it is delivered
// to (the front application), and lands in that process's delivery log. Input is delivered on
// the calling thread, which stands for the main run loop; events that a tap posts while an
// event is under way follow once it is through. The taps and the stream are guarded by the
// world's lock; tap callbacks run after the lock is released.
class SimEventTaps final : public EventTaps {
 public:
  SimEventTaps(SimWorldCore& world, const SimScene& scene, const SimEventState& eventState,
               const SimPermissionState& permissions, const SimDevices& devices, SimHidSystem& hid,
               SimPasteboard& pasteboard);
  ~SimEventTaps() override;

  std::unique_ptr<EventTap> create(TapLocation location, TapPlacement placement, TapOptions options,
                                   EventMask mask, EventTapCallback callback) override;
  std::unique_ptr<EventTap> createForProcess(std::int32_t pid, TapPlacement placement,
                                             TapOptions options, EventMask mask,
                                             EventTapCallback callback) override;

  // --- The world's side ---
  // A key pressed or released on the keyboard whose HID device is `keyboard`: the keyboard's
  // HID report, then its key event from hardware (flags changed for a modifier key, stamped
  // with the report's time and, unless the keyboard stamps none, the sender field) through the
  // taps. False when the world has no such keyboard.
  bool typeOnKeyboard(RegistryEntryID keyboard, std::uint16_t keyCode, bool down,
                      std::uint64_t flags = 0);
  // An auto-repeat of a key held on that keyboard: a key down with the repeat field set, stamped
  // like typed keys but without a HID report (the window server makes repeats). False when the
  // world has no such keyboard.
  bool repeatOnKeyboard(RegistryEntryID keyboard, std::uint16_t keyCode, std::uint64_t flags = 0);
  // An event entering the stream: through every tap, to the front application.
  void post(const Event& event);
  // An event posted straight to a process: through that process's taps only.
  void postToProcess(std::int32_t pid, const Event& event);
  // An event on the system's own surfaces (the menu bar, the Dock): through the taps that hear
  // every process, to no application.
  void postToSystem(const Event& event);

  // The system disables a tap (time-out, or user input) and tells its callback, unless
  // `tells` is false: the notice is then still on its way (its run loop is busy). False when
  // there is no such live tap.
  bool disableBySystem(std::uint64_t tapID, bool byUserInput, bool tells = true);

  // Hands one event to one live tap alone, as the stream does on that tap's turn, and answers
  // what the tap answered; events it posts go on through the taps after it. For measuring and
  // testing one tap: the event itself goes no further. A pass answer when there is no such tap.
  TapAnswer callTap(std::uint64_t tapID, Event& event);

  std::vector<SimTapInfo> taps() const;
  // The events delivered to a process, oldest first (the last 1000).
  std::vector<Event> delivered(std::int32_t pid) const;
  // What an application made of the events delivered to it; none: all applications together.
  SimReceivedInput received(std::optional<std::int32_t> pid) const;
  // Forgets the delivered events and what the applications made of them.
  void clearDelivered();

  // Taps cannot be made even with Accessibility granted.
  void setTapCreationFails(bool fails);

  struct Tap {
    std::uint64_t id = 0;
    TapLocation location = TapLocation::session;
    std::optional<std::int32_t> pid;
    TapOptions options = TapOptions::filter;
    EventMask mask = 0;
    EventTapCallback callback;
    bool enabled = true;
    bool invalidated = false;
    bool inRunLoop = false;
  };
  using Chain = std::vector<std::shared_ptr<Tap>>;
  // One event on its way: the taps it still passes, from `next` on, and where it lands.
  struct Journey {
    Event event;
    std::shared_ptr<const Chain> chain;
    std::size_t next = 0;
    std::optional<std::int32_t> target;
  };

 private:
  class TapHandle;
  class SourceHandle;
  class LaterTapsProxy;

  Event keyEvent(const SimKeyboard& keyboard, std::uint16_t keyCode, bool down, std::uint64_t flags,
                 std::uint64_t ticks);
  std::unique_ptr<EventTap> make(TapLocation location, std::optional<std::int32_t> pid,
                                 TapPlacement placement, TapOptions options, EventMask mask,
                                 EventTapCallback callback);
  void enqueue(Journey journey);
  void run(Journey journey);
  // An event posted by the tap `tapID` on its way: through the taps after it, to the front
  // application.
  void postAfter(std::uint64_t tapID, const Event& event);

  SimWorldCore& world_;
  const SimScene& scene_;
  const SimEventState& eventState_;
  const SimPermissionState& permissions_;
  const SimDevices& devices_;
  SimHidSystem& hid_;
  SimPasteboard& pasteboard_;
  std::vector<std::shared_ptr<Tap>> taps_;  // in stream order
  std::uint64_t nextTapID_ = 1;
  bool creationFails_ = false;
  std::deque<Journey> journeys_;
  bool dispatching_ = false;
  std::deque<std::pair<std::int32_t, Event>> delivered_;
  SimApplicationInputs inputs_;
};

}  // namespace tarnwick
