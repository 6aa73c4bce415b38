#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

// What a key types on a US ANSI layout, as UTF-8, with only Shift and caps lock of `flags` applied
// (caps lock capitalises letters only). Keys that type nothing give "". Function and navigation
// keys give the platform's private-use characters (U+F700 block), Return, Tab, Escape and Delete
// their control characters, as the platform reports them.
std::string usAnsiCharacters(std::uint16_t keyCode, std::uint64_t flags);

}  // namespace tarnwick
