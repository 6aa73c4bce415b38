#pragma once

#include "platform/EventSystem.h"

namespace tarnwick {

class SimDesktop;

// Events of the simulated desktop: made with its clock, typing on a US ANSI layout.
class SimEventSystem final : public EventSystem {
 public:
  explicit SimEventSystem(SimDesktop& desktop) : desktop_(desktop) {}

  std::optional<EventSource> sourceFrom(const Event& event) override;
  std::optional<Event> createKeyboardEvent(const EventSource* source, std::uint16_t keyCode,
                                           bool keyDown) override;
  std::optional<std::string> characters(const Event& event, std::uint64_t flags) override;
  std::optional<bool> isDirectionInvertedFromDevice(const Event& event) override;
  Point mouseLocation() override;
  void postToPid(std::int32_t pid, const Event& event) override;

 private:
  SimDesktop& desktop_;
};

}  // namespace tarnwick
