#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick {

// A picture in memory, as the system's screenshots come: 32-bit pixels, 0xAARRGGBB in one
// native-endian word each, alpha premultiplied, rows top to bottom without padding. This is Qt's
// ARGB32_Premultiplied layout, so a view wraps the pixels without copying them.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels{};  // width * height

  bool isNull() const { return width <= 0 || height <= 0; }
  std::size_t byteCount() const { return pixels.size() * sizeof(std::uint32_t); }
};

// Images are shared, never copied: every holder of a thumbnail holds the same pixels.
using SharedBitmap = std::shared_ptr<const Bitmap>;

// `source` resampled to exactly `width` by `height` pixels (each at least 1): averaged over the
// source pixels each target pixel covers when shrinking, interpolated when growing.
Bitmap scaledBitmap(const Bitmap& source, int width, int height);

}  // namespace tarnwick
