#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Event.h"
#include "platform/RunLoopSource.h"

namespace tarnwick {

// Which events a tap receives: one bit `1 << type` per event type.
using EventMask = std::uint64_t;

inline constexpr EventMask eventMaskBit(std::uint32_t type) {
  return type < 64 ? EventMask{1} << type : 0;
}

// Where in the event stream a tap sits.
enum class TapLocation { hid, session, annotatedSession };
// Before or after the taps already at that location.
enum class TapPlacement { headInsert, tailAppend };
// A filtering tap may change, replace or swallow events; a listen-only tap only sees them.
enum class TapOptions { filter, listenOnly };

// What a tap callback does with the event it was given.
class TapAnswer {
 public:
  enum class Kind { pass, replace, swallow };

  // Let the event go on, with whatever the callback changed in it.
  static TapAnswer pass() { return TapAnswer(Kind::pass); }
  // Send a newly made event on in its place.
  static TapAnswer replace(const Event& event) {
    TapAnswer answer(Kind::replace);
    answer.replacement_ = event;
    return answer;
  }
  // Drop the event.
  static TapAnswer swallow() { return TapAnswer(Kind::swallow); }

  Kind kind() const { return kind_; }
  bool isSwallow() const { return kind_ == Kind::swallow; }
  // Meaningful for `replace` only.
  const Event& replacement() const { return replacement_; }

  // The event that goes on, given the one the callback was handed; none when swallowed.
  const Event* outgoing(const Event& given) const {
    switch (kind_) {
      case Kind::pass: return &given;
      case Kind::replace: return &replacement_;
      case Kind::swallow: return nullptr;
    }
    return nullptr;
  }

 private:
  explicit TapAnswer(Kind kind) : kind_(kind) {}
  Kind kind_;
  Event replacement_;
};

// Handed to a tap callback: posts events into the stream just after this tap.
class EventTapProxy {
 public:
  virtual ~EventTapProxy() = default;
  virtual void postEvent(const Event& event) = 0;
};

// Runs for every event of the tap's mask, and with the types EventType::tapDisabledByTimeout or
// EventType::tapDisabledByUserInput (and a null event) when the system disabled the tap; the
// answer to those is ignored. Always on the main thread.
using EventTapCallback = std::function<TapAnswer(EventTapProxy& proxy, std::uint32_t type, Event& event)>;

// An event tap. It receives events only while it is enabled and its run-loop source is in the
// main run loop. The system may disable it (time-out, user input); the callback then hears so,
// and only enable(true) brings it back. Destroying the tap invalidates it.
class EventTap {
 public:
  virtual ~EventTap() = default;

  virtual std::unique_ptr<RunLoopSource> createRunLoopSource() = 0;
  virtual void enable(bool enabled) = 0;
  virtual bool isEnabled() const = 0;
  // Ends the tap for good: it never calls back again.
  virtual void invalidate() = 0;
};

// Making event taps.
class EventTaps {
 public:
  virtual ~EventTaps() = default;

  // A tap at a location of the event stream; none when it cannot be made (no Accessibility).
  // A new tap is enabled.
  virtual std::unique_ptr<EventTap> create(TapLocation location, TapPlacement placement,
                                           TapOptions options, EventMask mask,
                                           EventTapCallback callback) = 0;

  // A tap on the events delivered to one process, after every session tap.
  virtual std::unique_ptr<EventTap> createForProcess(std::int32_t pid, TapPlacement placement,
                                                     TapOptions options, EventMask mask,
                                                     EventTapCallback callback) = 0;
};

}  // namespace tarnwick
