#pragma once

#include <Qt>
#include <cstdint>

#include "platform/EventFlags.h"

namespace tarnwick {

// The platform's modifier flags of a Qt event's modifiers, as the program's keys are named:
// Control is Control, Alt is Option and Meta is Command.
inline std::uint64_t eventFlags(Qt::KeyboardModifiers modifiers) {
  std::uint64_t flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= EventFlag::shift;
  if (modifiers & Qt::ControlModifier) flags |= EventFlag::control;
  if (modifiers & Qt::AltModifier) flags |= EventFlag::option;
  if (modifiers & Qt::MetaModifier) flags |= EventFlag::command;
  return flags;
}

}  // namespace tarnwick
