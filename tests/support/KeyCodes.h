#pragma once

#include <cstdint>

// The virtual key codes the tests type, named for the key's place on a US keyboard.
namespace tarnwick::test_support::keys {

inline constexpr std::uint16_t kA = 0, kS = 1, kD = 2, kC = 8, kV = 9, kR = 15, kL = 37, kN = 45;
inline constexpr std::uint16_t kReturn = 36, kTab = 48, kEscape = 53;
inline constexpr std::uint16_t kHome = 115, kLeft = 123, kRight = 124, kDown = 125, kUp = 126;
inline constexpr std::uint16_t kRightCommand = 54, kLeftCommand = 55, kLeftShift = 56,
                               kCapsLock = 57, kLeftOption = 58, kLeftControl = 59,
                               kRightControl = 62, kFunction = 63;

}  // namespace tarnwick::test_support::keys
