/*
 * Taps the key events of one process at a time and gives the handler only those that carry no
 * own-event marker and match no noted stamp. noteForwarded puts a stamp into a bounded ring and
 * receive takes it out again, so one note lets one event through. The tap, its run loop source and
 * the process id change together in watch, which the destructor also uses to take everything down.
 */
#include "services/input/AppKeyboardEvents.h"

#include "services/input/OwnEventMarker.h"

namespace tarnwick {

namespace {

// Key down, key up and flags changed.
constexpr EventMask kKeyEvents = eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::keyUp) |
                                 eventMaskBit(EventType::flagsChanged);

}  // namespace

AppKeyboardEvents::Stamp AppKeyboardEvents::stampOf(const Event& event) {
  return {event.timestamp(), event.type(), event.integerField(EventField::keyboardKeycode)};
}

void AppKeyboardEvents::StampRing::push(Stamp stamp) {
  // A full ring gives up its oldest stamp. With first_ at 0 and 64 stamps, first_ becomes 1 and
  // count_ 63, so at(63) is slot (1 + 63) % 64 = 0, the one just freed.
  if (count_ == kForwardedLimit) {
    first_ = (first_ + 1) % kForwardedLimit;
    --count_;
  }
  at(count_) = stamp;
  ++count_;
}

bool AppKeyboardEvents::StampRing::take(const Stamp& stamp) {
  for (std::size_t i = 0; i < count_; ++i) {
    if (at(i) != stamp) continue;
    // The later stamps move back one place to close the gap, which keeps the oldest-first order
    // that push and take rely on.
    for (std::size_t j = i + 1; j < count_; ++j) at(j - 1) = at(j);
    --count_;
    return true;
  }
  return false;
}

AppKeyboardEvents::AppKeyboardEvents(EventTaps& taps, Handler handle)
    : taps_(taps), handle_(std::move(handle)) {}

AppKeyboardEvents::~AppKeyboardEvents() { watch(std::nullopt); }

void AppKeyboardEvents::watch(std::optional<std::int32_t> pid) {
  if (pid == pid_) return;
  if (tap_) tap_->invalidate();
  if (source_) source_->removeFromMainRunLoop();
  tap_.reset();
  source_.reset();
  pid_.reset();
  forwarded_.clear();
  if (!pid) return;

  auto tap = taps_.createForProcess(*pid, TapPlacement::headInsert, TapOptions::filter, kKeyEvents,
                                    [this](EventTapProxy&, std::uint32_t type, Event& event) {
                                      return tapCallback(type, event);
                                    });
  if (!tap) return;
  // Set only once a tap exists: after a failed creation pid_ stays empty, so a later call for the
  // same process tries again.
  pid_ = pid;
  tap_ = std::move(tap);
  source_ = tap_->createRunLoopSource();
  source_->addToMainRunLoop();
  tap_->enable(true);
}

void AppKeyboardEvents::noteForwarded(const Event& event) { forwarded_.push(stampOf(event)); }

TapAnswer AppKeyboardEvents::tapCallback(std::uint32_t type, Event& event) {
  if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
    // Events delivered while the tap was off never took their stamps out, so what is left in the
    // ring can no longer be relied on.
    forwarded_.clear();
    if (tap_) tap_->enable(true);
    return TapAnswer::pass();
  }
  if (!pid_) return TapAnswer::pass();
  return receive(type, event, *pid_);
}

TapAnswer AppKeyboardEvents::receive(std::uint32_t type, Event& event, std::int32_t pid) {
  if (event.integerField(EventField::sourceUserData) == kOwnEventMarker) return TapAnswer::pass();
  if (forwarded_.take(stampOf(event))) return TapAnswer::pass();
  if (!handle_) return TapAnswer::pass();
  return handle_(type, event, pid);
}

}  // namespace tarnwick
