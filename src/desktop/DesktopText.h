#pragma once

#include <cstddef>
#include <string>

namespace tarnwick {

// The world's texts (titles, names, what an application received) can be megabytes long, and the
// desktop window draws them on every repaint. These cut UTF-8 text to what a line can ever show
// before anything converts, measures or lays it out, never splitting a character.

// Enough UTF-8 for a line: at least as many UTF-16 units as the display helpers keep.
inline constexpr std::size_t kLineBytes = 2048;

// The first `maxBytes` of `text` or less, at a character boundary, with "…" when it was cut.
std::string utf8Head(const std::string& text, std::size_t maxBytes = kLineBytes);
// The last `maxBytes` of `text` or less, at a character boundary, after "…" when it was cut.
std::string utf8Tail(const std::string& text, std::size_t maxBytes = kLineBytes);

}  // namespace tarnwick
