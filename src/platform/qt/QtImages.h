#pragma once

#include <cstddef>

#include "platform/Images.h"

namespace tarnwick {

// Image files read and written by Qt's image plugins. An image whose decoded pixels would take
// more than the allocation limit is refused from its header, before any pixel is decoded.
class QtImages final : public Images {
 public:
  static constexpr std::size_t defaultAllocationLimit = 256u << 20;

  explicit QtImages(std::size_t allocationLimit = defaultAllocationLimit);

  std::optional<Data> thumbnail(std::span<const std::uint8_t> file, int maxPixelSize) override;

 private:
  std::size_t allocationLimit_;
};

}  // namespace tarnwick
