#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarnwick {

// A 128-bit identity. Random ones are version 4 UUIDs; they tell things apart within the
// program and are no secret, so they come from a fast generator seeded once per thread.
struct Uuid {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  static Uuid random();
  // The canonical upper-case text form, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  std::string string() const;

  friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

}  // namespace tarnwick

template <>
struct std::hash<tarnwick::Uuid> {
  std::size_t operator()(const tarnwick::Uuid& id) const noexcept {
    return static_cast<std::size_t>(id.high ^ (id.low * 0x9E3779B97F4A7C15ull));
  }
};
