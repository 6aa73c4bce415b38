#pragma once

#include <cstdint>

namespace tarnwick {

// Event flag bits, as the window server reports them in an event's 64-bit flag word.
namespace EventFlag {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t numericPad = 0x200000;
inline constexpr std::uint64_t secondaryFunction = 0x800000;
}  // namespace EventFlag

}  // namespace tarnwick
