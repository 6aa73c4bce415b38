#pragma once

#include "platform/Images.h"

namespace tarnwick {

// The simulated desktop reads no image files: it makes no thumbnails. The running program
// serves the real images in its place (SimDesktop::serveImagesFrom), and tests their own.
class SimImages final : public Images {
 public:
  std::optional<Data> thumbnail(std::span<const std::uint8_t>, int) override { return std::nullopt; }
};

}  // namespace tarnwick
