#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/Data.h"

namespace tarnwick {

// Image files as the system reads and writes them.
class Images {
 public:
  virtual ~Images() = default;

  // A PNG of the first image in `file`, made from the full image with its orientation applied
  // and scaled down so that its longer side is at most `maxPixelSize`. None when the data is not
  // an image the system reads, or when decoding it would take more memory than the
  // implementation allows (a huge image, or a small file that claims to be one).
  virtual std::optional<Data> thumbnail(std::span<const std::uint8_t> file, int maxPixelSize) = 0;
};

}  // namespace tarnwick
