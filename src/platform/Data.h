#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick {

// Bytes as the system hands them over: stored values, pasteboard data, image files.
using Data = std::vector<std::uint8_t>;

}  // namespace tarnwick
