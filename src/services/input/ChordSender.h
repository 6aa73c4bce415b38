#pragma once

#include "models/input/Shortcut.h"
#include "platform/EventSystem.h"
#include "platform/EventTaps.h"

namespace tarnwick {

// Sends a shortcut in place of a mouse gesture: a key down and a key up, with the flags a
// synthesized key carries and the own-event marker, posted through the session tap's proxy so
// that they enter the stream just after that tap. Without a proxy (an event that came through
// the per-application tap) nothing can be sent.
class ChordSender {
 public:
  ChordSender(EventSystem& events, EventTapProxy* proxy) : events_(events), proxy_(proxy) {}

  // False, posting nothing, without a proxy or when either event cannot be made.
  bool send(const Shortcut& shortcut) const;

 private:
  EventSystem& events_;
  EventTapProxy* proxy_;
};

}  // namespace tarnwick
