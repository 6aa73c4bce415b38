#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Event.h"

namespace tarnwick {

// The state an event was made from: which input source, and how many pixels one wheel line is.
struct EventSource {
  std::int64_t stateID = 0;
  double pixelsPerLine = 10;
};

// Making events and reading what they type.
class EventSystem {
 public:
  virtual ~EventSystem() = default;

  // The source of an existing event; none when the platform cannot make one.
  virtual std::optional<EventSource> sourceFrom(const Event& event) = 0;

  // A key down or key up for `keyCode`, stamped now, from `source` or from no source at all.
  // None when the platform refuses to make one.
  virtual std::optional<Event> createKeyboardEvent(const EventSource* source, std::uint16_t keyCode,
                                                   bool keyDown) = 0;

  // The text a key event types with exactly the modifier `flags` given applied; none when the
  // event is no key event.
  virtual std::optional<std::string> characters(const Event& event, std::uint64_t flags) = 0;

  // Whether the platform's own event made from this scroll event reports its direction as
  // inverted from the device, that is natural scrolling on; none when it cannot make one.
  virtual std::optional<bool> isDirectionInvertedFromDevice(const Event& event) = 0;

  // The pointer, in global top-left coordinates.
  virtual Point mouseLocation() = 0;

  // Posts an event straight to one process: it passes only that process's taps.
  virtual void postToPid(std::int32_t pid, const Event& event) = 0;
};

}  // namespace tarnwick
