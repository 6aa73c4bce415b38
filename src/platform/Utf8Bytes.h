#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// UTF-8 at the level of bytes, for code that reads or writes text in the system's formats.

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when none does.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at);

// The bytes with each maximal subpart of ill-formed UTF-8 (the longest start of a well-formed
// sequence, or else a single byte) replaced by one U+FFFD, as Unicode recommends. The one policy
// of the program wherever text that must be UTF-8 is written.
std::string replaceInvalidUtf8(std::string_view bytes);

// Appends `c`, a Unicode scalar value, encoded as UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace tarnwick
