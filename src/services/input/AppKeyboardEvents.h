#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/EventTaps.h"

namespace tarnwick {

// A tap on the key events delivered to the front application, so that key events reaching it
// without passing the session tap are handled too. Events the session tap let through (noted
// with noteForwarded) and events the program posted itself pass untouched; any other goes to
// `handle`.
//
// Main thread only.
class AppKeyboardEvents {
 public:
  // What to do with an event that is neither own nor noted: (event type, event, process id).
  using Handler = std::function<TapAnswer(std::uint32_t type, Event& event, std::int32_t pid)>;

  static constexpr std::size_t kForwardedLimit = 64;

  AppKeyboardEvents(EventTaps& taps, Handler handle);
  ~AppKeyboardEvents();
  AppKeyboardEvents(const AppKeyboardEvents&) = delete;
  AppKeyboardEvents& operator=(const AppKeyboardEvents&) = delete;

  // Watches that process, or none. Watching the process already watched keeps the tap and the
  // noted events.
  void watch(std::optional<std::int32_t> pid);

  // Remembers an event the session tap let through, so that it passes here.
  void noteForwarded(const Event& event);

  std::optional<std::int32_t> watchedProcess() const { return pid_; }
  std::size_t forwardedCount() const { return forwarded_.size(); }

 private:
  // An event as it arrives here after the session tap let it through: its time and type, and
  // its key, so that another event of the same moment and type is not taken for it.
  struct Stamp {
    std::uint64_t time = 0;
    std::uint32_t type = 0;
    std::int64_t key = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  static Stamp stampOf(const Event& event);

  // The noted stamps, oldest first, in a fixed ring: noting is on every key event's path.
  class StampRing {
   public:
    std::size_t size() const { return count_; }
    void clear() { count_ = 0; }
    void push(Stamp stamp);
    // Removes the oldest stamp equal to `stamp`; false when there is none.
    bool take(const Stamp& stamp);

   private:
    Stamp& at(std::size_t i) { return slots_[(first_ + i) % kForwardedLimit]; }
    std::array<Stamp, kForwardedLimit> slots_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
  };

  TapAnswer tapCallback(std::uint32_t type, Event& event);
  TapAnswer receive(std::uint32_t type, Event& event, std::int32_t pid);

  EventTaps& taps_;
  std::optional<std::int32_t> pid_;
  std::unique_ptr<EventTap> tap_;
  std::unique_ptr<RunLoopSource> source_;
  Handler handle_;
  StampRing forwarded_;
};

}  // namespace tarnwick
