/*
 * Turns the events delivered to applications into a record of what each would have seen: typed
 * text, key downs, clicks, scrolls, held keys and buttons, and faults in the stream. deliver
 * passes each event to note twice, once for the receiving application and once for the session as
 * a whole. The two records keep separate held state, so the same event can be a fault in one and
 * normal in the other.
 */
#include "platform/sim/SimReceivedInput.h"

#include "platform/EventFlags.h"
#include "platform/KeyLayout.h"

namespace tarnwick {

namespace {

constexpr std::uint64_t kModifiers = EventFlag::control | EventFlag::option | EventFlag::shift |
                                     EventFlag::command;
constexpr std::uint64_t kShortcutModifiers = EventFlag::command | EventFlag::control |
                                             EventFlag::option;
// Every modifier bit of the flags: device bits and general flags.
constexpr std::uint64_t kModifierBits = 0x1E207F;

// A modifier key's device bit, general flag and the device bits of both its sides.
struct ModifierBits {
  std::uint16_t code;
  std::uint64_t device;
  std::uint64_t general;
  std::uint64_t bothSides;
};
// Each general flag has two rows, one per side, and both rows carry the union of the two device
// bits: 0x1 and 0x2000 give 0x2001.
constexpr ModifierBits kModifierKeys[] = {
    {59, 0x1, EventFlag::control, 0x2001}, {62, 0x2000, EventFlag::control, 0x2001},
    {58, 0x20, EventFlag::option, 0x60},   {61, 0x40, EventFlag::option, 0x60},
    {55, 0x8, EventFlag::command, 0x18},   {54, 0x10, EventFlag::command, 0x18},
    {56, 0x2, EventFlag::shift, 0x6},      {60, 0x4, EventFlag::shift, 0x6},
};

const ModifierBits* modifierBits(std::int64_t code) {
  for (const auto& bits : kModifierKeys) {
    if (bits.code == code) return &bits;
  }
  return nullptr;
}

// Whether a UTF-8 text holds only characters an application would insert: no control
// characters and none of the platform's private-use function-key characters.
bool printable(const std::string& text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence, and the shifted mask strips its length bits.
    // For C3 A9 the length is 2, the mask is 0x1F, and 3 shifted by 6 joined with 0x29 gives 0xE9.
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    char32_t c = length == 1 ? byte : byte & (0x7F >> length);
    // The second condition keeps a sequence cut off at the end of the text from reading past it.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (c < 0x20 || c == 0x7F || (c >= 0xE000 && c <= 0xF8FF)) return false;
    i += length;
  }
  return true;
}

void note(SimReceivedInput& input, const Event& event) {
  const std::int64_t code = event.integerField(EventField::keyboardKeycode);
  const auto key = static_cast<std::uint16_t>(code);
  switch (event.type()) {
    case EventType::keyDown: {
      const bool repeat = event.integerField(EventField::keyboardAutorepeat) != 0;
      // A repeat continues an earlier press and is not inserted, or the key would need one more
      // release than it gets.
      if (!repeat) {
        input.keysDown.insert(key);
      } else if (input.keysDown.count(key) == 0) {
        input.faults.push_back("repeat of key " + std::to_string(code) + " that is up");
      }
      input.keyDowns.push_back({key, event.flags() & kModifiers, repeat,
                                event.integerField(EventField::sourceUserData)});
      if (input.keyDowns.size() > SimReceivedInput::kKeyDownsKept) input.keyDowns.pop_front();
      // Shift alone does not stop typing; it reaches usAnsiCharacters with the flags.
      if ((event.flags() & kShortcutModifiers) == 0) {
        const std::string text = usAnsiCharacters(key, event.flags());
        if (printable(text)) input.typed += text;
      }
      break;
    }
    case EventType::keyUp:
      if (const auto held = input.keysDown.find(key); held != input.keysDown.end()) {
        // Erasing by iterator removes one press. Erasing by value would also drop the press of the
        // same key on a second keyboard.
        input.keysDown.erase(held);
      } else {
        input.faults.push_back("key up " + std::to_string(code) + " without its key down");
      }
      break;
    case EventType::flagsChanged:
      // Replaced on every flags-changed event, even when the key code is not in the table.
      input.modifierFlags = event.flags() & kModifierBits;
      if (const ModifierBits* bits = modifierBits(code)) {
        // When a device bit of either side is set, the key's own bit decides; otherwise the
        // general flag does. If key 56 is released while 60 is held, the flags carry 0x4: that
        // matches 0x6 but not 0x2, so 56 counts as up although Shift is still held.
        const bool down = (event.flags() & bits->bothSides) ? (event.flags() & bits->device) != 0
                                                            : (event.flags() & bits->general) != 0;
        if (down) {
          // The set allows duplicates, so this test keeps a modifier to one entry when its down
          // state is reported again.
          if (input.keysDown.count(key) == 0) input.keysDown.insert(key);
        } else {
          input.keysDown.erase(key);
        }
      }
      break;
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown: {
      const std::int64_t button = event.integerField(EventField::mouseButtonNumber);
      // insert reports false for a button already held. The click is recorded in either case.
      if (!input.buttonsDown.insert(button).second) {
        input.faults.push_back("button " + std::to_string(button) + " down while it is down");
      }
      input.clicks.push_back({button, event.location(), event.flags() & kModifiers});
      break;
    }
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp: {
      const std::int64_t button = event.integerField(EventField::mouseButtonNumber);
      if (input.buttonsDown.erase(button) == 0) {
        input.faults.push_back("button " + std::to_string(button) + " up without its press");
      }
      break;
    }
    case EventType::scrollWheel:
      input.scrolls.push_back({event.integerField(EventField::scrollDeltaAxis1),
                               event.integerField(EventField::scrollDeltaAxis2),
                               event.integerField(EventField::scrollPointDeltaAxis1),
                               event.integerField(EventField::scrollPointDeltaAxis2),
                               event.integerField(EventField::scrollIsContinuous) != 0});
      break;
    default: break;
  }
}

}  // namespace

// Searches just the kept key downs, so a shortcut disappears once 1000 newer key downs have
// arrived. Auto-repeats are returned as strokes of their own.
std::vector<SimKeyStroke> SimReceivedInput::shortcuts() const {
  std::vector<SimKeyStroke> found;
  for (const auto& stroke : keyDowns) {
    if (stroke.modifiers & kShortcutModifiers) found.push_back(stroke);
  }
  return found;
}

void SimApplicationInputs::deliver(const SimLocked&, std::int32_t pid, const Event& event) {
  // The first event for a pid creates its record. A key pressed in one application and released in
  // another is a fault for the second, while all_ sees a matching pair.
  note(byApplication_[pid], event);
  note(all_, event);
}

SimReceivedInput SimApplicationInputs::of(const SimLocked&, std::optional<std::int32_t> pid) const {
  if (!pid) return all_;
  const auto found = byApplication_.find(*pid);
  // An application that has received nothing gives an empty record, and the lookup adds no entry
  // for it.
  return found == byApplication_.end() ? SimReceivedInput{} : found->second;
}

void SimApplicationInputs::clear(const SimLocked&) {
  byApplication_.clear();
  all_ = {};
}

}  // namespace tarnwick
