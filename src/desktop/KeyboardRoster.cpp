/*
 * Copies the world's keyboards into a fixed list and tracks which of them are plugged in. An entry
 * counts as plugged in exactly while its registryID has a value; plug, unplug and refresh change
 * that value but never the list, so an index keeps its meaning for the roster's life. Typing goes
 * out under the chosen entry's ID, and there is none while that keyboard is unplugged.
 */
#include "desktop/KeyboardRoster.h"

#include <algorithm>

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

std::string kindText(DesktopKeyboardKind kind) {
  switch (kind) {
    case DesktopKeyboardKind::builtInMac: return "Built-in Mac keyboard";
    case DesktopKeyboardKind::externalPC: return "External PC keyboard";
    case DesktopKeyboardKind::externalMac: return "External Mac keyboard";
  }
  return {};
}

std::optional<DesktopKeyboardKind> keyboardKind(const SimKeyboard& keyboard) {
  switch (keyboard.transport) {
    case SimTransport::virtualDevice: return std::nullopt;
    case SimTransport::builtIn: return DesktopKeyboardKind::builtInMac;
    // Every transport that is neither virtual nor built in counts as external; the apple flag
    // alone then decides the kind.
    default:
      return keyboard.apple ? DesktopKeyboardKind::externalMac : DesktopKeyboardKind::externalPC;
  }
}

KeyboardRoster::KeyboardRoster(SimDesktop& desktop) : desktop_(desktop) {
  for (SimKeyboard keyboard : desktop.keyboards()) {
    const auto kind = keyboardKind(keyboard);
    if (!kind) continue;
    const std::uint64_t id = keyboard.registryID;
    // The stored copy carries no ID because plug() hands it to the world again and records the new
    // ID it gets back.
    keyboard.registryID = 0;
    entries_.push_back({std::move(keyboard), *kind, id});
  }
  auto pc = std::find_if(entries_.begin(), entries_.end(), [](const Entry& entry) {
    return entry.kind == DesktopKeyboardKind::externalPC;
  });
  // With no entries this 0 is out of range, which typingKeyboard() answers with none.
  chosen_ = pc == entries_.end() ? 0 : static_cast<std::size_t>(pc - entries_.begin());
}

std::string KeyboardRoster::label(std::size_t index) const {
  const Entry& entry = entries_.at(index);
  return entry.keyboard.name + " \u2014 " + kindText(entry.kind);
}

void KeyboardRoster::choose(std::size_t index) {
  if (index >= entries_.size() || index == chosen_) return;
  // Must run before chosen_ changes, since typingKeyboard() reads it.
  if (auto id = typingKeyboard()) desktop_.input().releaseAllKeys(*id);
  chosen_ = index;
}

std::optional<std::uint64_t> KeyboardRoster::typingKeyboard() const {
  if (chosen_ >= entries_.size()) return std::nullopt;
  return entries_[chosen_].registryID;
}

bool KeyboardRoster::isPlugged(std::size_t index) const {
  return index < entries_.size() && entries_[index].registryID.has_value();
}

bool KeyboardRoster::plug(std::size_t index) {
  if (index >= entries_.size() || entries_[index].registryID) return false;
  entries_[index].registryID = desktop_.addKeyboard(entries_[index].keyboard);
  return true;
}

bool KeyboardRoster::unplug(std::size_t index) {
  if (index >= entries_.size() || !entries_[index].registryID) return false;
  // The world lets go of the keys it holds before it takes the keyboard away.
  desktop_.removeKeyboard(*entries_[index].registryID);
  entries_[index].registryID.reset();
  return true;
}

// Clears stale IDs and nothing more: a keyboard added to the world meanwhile gets no entry here.
void KeyboardRoster::refresh() {
  const auto present = desktop_.keyboards();
  for (Entry& entry : entries_) {
    if (!entry.registryID) continue;
    const bool there = std::any_of(
        present.begin(), present.end(),
        [&entry](const SimKeyboard& keyboard) { return keyboard.registryID == *entry.registryID; });
    if (!there) entry.registryID.reset();
  }
}

}  // namespace tarnwick
