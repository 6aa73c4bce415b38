#pragma once

#include <cstdint>

namespace tarnwick {

// Written into the source user-data field of every event this program synthesizes and posts,
// so that its own taps can recognise and pass them. The bytes spell "TARNWICK".
inline constexpr std::int64_t kOwnEventMarker = 0x5441524E5749434B;

}  // namespace tarnwick
