/*
 * Checks UTF-8 by stepping over ASCII bytes directly and decoding the rest with ICU; empty input
 * is valid.
 */
#include "models/text/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace tarnwick {

bool isValidUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int64_t>(bytes.size());
  std::int64_t i = 0;
  while (i < length) {
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(data, i, length, c);
    // ICU gives a negative value for an ill-formed or truncated sequence.
    if (c < 0) return false;
  }
  return true;
}

}  // namespace tarnwick
