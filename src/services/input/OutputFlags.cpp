#include "services/input/OutputFlags.h"

#include <array>

#include "platform/EventFlags.h"

namespace tarnwick {

namespace {

// Virtual key codes are below 128; higher codes get no extra flags.
constexpr std::size_t kKeyCodeCount = 128;

std::array<std::uint64_t, kKeyCodeCount> makeExtraFlags() {
  std::array<std::uint64_t, kKeyCodeCount> extra{};
  for (std::uint16_t arrow = 123; arrow <= 126; ++arrow) {
    extra[arrow] |= EventFlag::numericPad | EventFlag::secondaryFunction;
  }
  // Help/Insert, Home, Page Up, Forward Delete, End, Page Down.
  for (std::uint16_t code : {114, 115, 116, 117, 119, 121}) {
    extra[code] |= EventFlag::secondaryFunction;
  }
  for (const KeyChoice& choice : KeyChoice::functionKeys()) {
    if (choice.code < kKeyCodeCount) extra[choice.code] |= EventFlag::secondaryFunction;
  }
  for (const KeyChoice& choice : KeyChoice::keypad()) {
    if (choice.code < kKeyCodeCount) extra[choice.code] |= EventFlag::numericPad;
  }
  return extra;
}

}  // namespace

std::uint64_t outputFlags(const Shortcut& shortcut) {
  static const std::array<std::uint64_t, kKeyCodeCount> extra = makeExtraFlags();
  std::uint64_t flags = shortcut.mods.cgFlags();
  if (shortcut.key < kKeyCodeCount) flags |= extra[shortcut.key];
  return flags;
}

}  // namespace tarnwick
