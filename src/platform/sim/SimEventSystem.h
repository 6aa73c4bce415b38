/*
 * Implements the EventSystem interface over three objects it holds by reference, so they must
 * outlive it. The world core supplies the lock and timestamps, the event state is only read, and
 * posting goes through the event taps. Nothing is cached here, so the same call can answer
 * differently after the world changes.
 */
#pragma once

#include "platform/EventSystem.h"
#include "platform/sim/SimEventState.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

class SimEventTaps;

// Events of the simulated desktop: made with its clock, typing on a US ANSI layout.
class SimEventSystem final : public EventSystem {
 public:
  SimEventSystem(SimWorldCore& world, const SimEventState& eventState, SimEventTaps& eventTaps)
      : world_(world), eventState_(eventState), eventTaps_(eventTaps) {}

  std::optional<EventSource> sourceFrom(const Event& event) override;
  std::optional<Event> createKeyboardEvent(const EventSource* source, std::uint16_t keyCode,
                                           bool keyDown) override;
  std::optional<std::string> characters(const Event& event, std::uint64_t flags) override;
  std::optional<bool> isDirectionInvertedFromDevice(const Event& event) override;
  Point mouseLocation() override;
  void postToPid(std::int32_t pid, const Event& event) override;

 private:
  SimWorldCore& world_;
  const SimEventState& eventState_;
  SimEventTaps& eventTaps_;
};

}  // namespace tarnwick
