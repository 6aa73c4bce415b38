/*
 * Makes keyboard events and answers questions about events from the world's clock, pointer,
 * scrolling setting and failure knob. While event creation is set to fail, sourceFrom,
 * createKeyboardEvent and isDirectionInvertedFromDevice return nothing, but characters and
 * mouseLocation still answer. A created event goes nowhere by itself; postToPid hands one to the
 * event taps.
 */
#include "platform/sim/SimEventSystem.h"

#include "platform/KeyLayout.h"
#include "platform/sim/SimEventTaps.h"

namespace tarnwick {

namespace {
// The keyboard type the window server stamps on events of an ANSI keyboard.
constexpr std::int64_t kAnsiKeyboardType = 40;
}  // namespace

std::optional<EventSource> SimEventSystem::sourceFrom(const Event& event) {
  if (eventState_.eventCreationFails()) return std::nullopt;
  return EventSource{event.integerField(EventField::sourceStateID), 10};
}

std::optional<Event> SimEventSystem::createKeyboardEvent(const EventSource* source,
                                                         std::uint16_t keyCode, bool keyDown) {
  Point location;
  {
    const auto locked = world_.lock();
    if (eventState_.eventCreationFails(locked)) return std::nullopt;
    location = eventState_.pointer(locked);
  }
  Event event(keyDown ? EventType::keyDown : EventType::keyUp);
  event.setTimestamp(world_.eventTimestamp());
  event.setLocation(location);
  event.setIntegerField(EventField::keyboardKeycode, keyCode);
  event.setIntegerField(EventField::keyboardType, kAnsiKeyboardType);
  if (source) event.setIntegerField(EventField::sourceStateID, source->stateID);
  return event;
}

std::optional<std::string> SimEventSystem::characters(const Event& event, std::uint64_t flags) {
  if (event.type() != EventType::keyDown && event.type() != EventType::keyUp) return std::nullopt;
  const auto code = event.integerField(EventField::keyboardKeycode);
  // A value outside 16 bits gives an empty string, since the cast below would turn 0x10000 into
  // key code 0. Events that are not key presses or releases give no value at all.
  if (code < 0 || code > 0xFFFF) return std::string();
  return usAnsiCharacters(static_cast<std::uint16_t>(code), flags);
}

// The event is ignored: the answer is the setting at the time of the call.
std::optional<bool> SimEventSystem::isDirectionInvertedFromDevice(const Event&) {
  const auto locked = world_.lock();
  if (eventState_.eventCreationFails(locked)) return std::nullopt;
  return eventState_.naturalScrolling(locked);
}

Point SimEventSystem::mouseLocation() { return eventState_.pointer(); }

void SimEventSystem::postToPid(std::int32_t pid, const Event& event) {
  eventTaps_.postToProcess(pid, event);
}

}  // namespace tarnwick
