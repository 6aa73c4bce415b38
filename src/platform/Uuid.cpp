/*
 * Makes 128-bit ids from a generator kept per thread, so concurrent calls need no lock, and writes
 * them as 36 characters.
 */
#include "platform/Uuid.h"

#include <random>

namespace tarnwick {

Uuid Uuid::random() {
  thread_local std::mt19937_64 generator = [] {
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
    return std::mt19937_64(seed);
  }();
  Uuid id{generator(), generator()};
  id.high = (id.high & ~std::uint64_t{0xF000}) | 0x4000;                         // version 4
  // Only the top two bits change, to 10: a top digit of F becomes B, 5 becomes 9.
  id.low = (id.low & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);  // RFC 4122 variant
  return id;
}

std::string Uuid::string() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  // Both ends are inclusive and nibble 15 is the highest, so (15, 8) gives eight digits.
  auto put = [&text](std::uint64_t word, int firstNibble, int lastNibble) {
    for (int nibble = firstNibble; nibble >= lastNibble; --nibble) {
      text.push_back(kDigits[(word >> (4 * nibble)) & 0xF]);
    }
  };
  put(high, 15, 8);
  text.push_back('-');
  put(high, 7, 4);
  text.push_back('-');
  put(high, 3, 0);
  text.push_back('-');
  put(low, 15, 12);
  text.push_back('-');
  put(low, 11, 0);
  return text;
}

}  // namespace tarnwick
