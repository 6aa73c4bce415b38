#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// One key down an application received: the key, its modifier flags (Control, Option, Shift,
// Command only), whether it was an auto-repeat and the event's source user data (field 42).
struct SimKeyStroke {
  std::uint16_t key = 0;
  std::uint64_t modifiers = 0;
  bool repeat = false;
  std::int64_t userData = 0;
  friend bool operator==(const SimKeyStroke&, const SimKeyStroke&) = default;
};

// One wheel or trackpad scroll an application received, its deltas as the event carries them.
struct SimScroll {
  std::int64_t lines = 0;             // vertical line delta (field 11)
  std::int64_t horizontalLines = 0;   // field 12
  std::int64_t points = 0;            // vertical point delta (field 96)
  std::int64_t horizontalPoints = 0;  // field 97
  bool continuous = false;
  friend bool operator==(const SimScroll&, const SimScroll&) = default;
};

// One mouse button press an application received.
struct SimClick {
  std::int64_t button = 0;  // 0 left, 1 right, 2 middle, 3 and 4 the side buttons
  Point location;
  std::uint64_t modifiers = 0;
  friend bool operator==(const SimClick&, const SimClick&) = default;
};

// What an application received from the event stream, as it would show it: the text typed
// (key layout US ANSI), every key down with its modifiers (shortcuts included), scrolls and
// clicks, which keys and buttons it believes held, and the faults of the stream it got: a key
// or button released that it never saw pressed, a repeat of a key that is up, a button pressed
// again while held. A key pressed on two keyboards is down twice and needs two releases.
struct SimReceivedInput {
  // The key downs kept: the desktop shows the last few that typed nothing and tests read a
  // handful, while a session may type without end. As many as the delivery log keeps events.
  static constexpr std::size_t kKeyDownsKept = 1000;

  // Printable characters of key downs (repeats included) without Command, Control or Option.
  std::string typed;
  // The newest key downs, oldest first (at most kKeyDownsKept).
  std::deque<SimKeyStroke> keyDowns;
  std::vector<SimScroll> scrolls;
  std::vector<SimClick> clicks;
  // Keys down, once per press; modifier keys once, by their flags-changed events.
  std::multiset<std::uint16_t> keysDown;
  std::set<std::int64_t> buttonsDown;
  std::uint64_t modifierFlags = 0;  // of the last flags-changed event
  std::vector<std::string> faults;

  // The key downs that carried Command, Control or Option.
  std::vector<SimKeyStroke> shortcuts() const;
};

// The input of every application, and of all of them together (what the user's session got,
// whichever application was in front for each event). Guarded by the world's lock.
class SimApplicationInputs {
 public:
  void deliver(const SimLocked&, std::int32_t pid, const Event& event);
  // None: all applications together.
  SimReceivedInput of(const SimLocked&, std::optional<std::int32_t> pid) const;
  void clear(const SimLocked&);

 private:
  std::map<std::int32_t, SimReceivedInput> byApplication_;
  SimReceivedInput all_;
};

}  // namespace tarnwick
