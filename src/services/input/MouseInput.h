#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "models/pointer/MouseOptions.h"
#include "platform/Event.h"
#include "platform/EventSystem.h"
#include "services/input/ChordSender.h"

namespace tarnwick {

// The mouse's Windows habits inside the input engine: a fixed direction per scroll axis, a
// fixed number of lines per wheel step, Control+wheel zoom, and the middle and side buttons
// sending shortcuts instead of their clicks. Holds the extra-button presses in progress, so
// that a press's release acts on the binding of its press.
//
// A value kept by the engine; main thread only, inside the event tap.
class MouseInput {
 public:
  enum class Outcome { pass, swallow };

  // Scroll wheel, other mouse down, up and dragged. `options` are the mouse options in force,
  // none when they are off or the configuration is paused; `front` is the front application's
  // process id. May rewrite the event in place.
  Outcome handle(std::uint32_t type, Event& event, const MouseOptions* options,
                 std::optional<std::int32_t> front, EventSystem& events, const ChordSender& send);

  // Every press in progress is released without acting.
  void cancelPresses();
  // Forgets every press: their releases pass as ordinary releases.
  void clear() { pressed_ = {}; }
  std::size_t pressedCount() const;

  // Rewrites one wheel event in place; false swallows it (its zoom shortcut was sent).
  static bool wheel(Event& event, const MouseOptions& options, EventSystem& events,
                    const ChordSender& send);

 private:
  // The buttons that can be bound: 2 middle, 3 fourth, 4 fifth.
  static constexpr std::int64_t kFirstBound = 2;
  static constexpr std::size_t kBoundCount = 3;

  struct Press {
    MouseButtonBinding binding;
    std::optional<std::int32_t> app;  // the front application at the press
    bool cancelled = false;
  };

  static const MouseButtonBinding* bindingOf(const MouseOptions& options, std::int64_t button);
  std::optional<Press>* slot(std::int64_t button);

  Outcome buttonDown(Event& event, const MouseOptions* options, std::optional<std::int32_t> front);
  Outcome buttonUp(Event& event, const MouseOptions* options, std::optional<std::int32_t> front,
                   const ChordSender& send);

  std::array<std::optional<Press>, kBoundCount> pressed_{};
};

}  // namespace tarnwick
