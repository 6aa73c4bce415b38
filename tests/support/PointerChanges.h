/*
 * Builds a PointerChange from its original and applied values; pendingFrom stays empty unless a
 * test passes a third argument.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "services/pointer/PointerJournal.h"

namespace tarnwick::test_support {

inline PointerChange change(std::int64_t original, std::int64_t applied,
                            std::optional<std::int64_t> pendingFrom = std::nullopt) {
  return PointerChange{.original = original, .applied = applied, .pendingFrom = pendingFrom};
}

}  // namespace tarnwick::test_support
