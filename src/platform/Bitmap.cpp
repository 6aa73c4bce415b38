#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// The source cells each target cell covers, with weights in 1/256 that add up to exactly 256
// per target cell: box filtering in one dimension.
struct Taps {
  std::vector<std::uint32_t> start;   // per target cell, its first tap; then the end
  std::vector<int> index;             // source cell
  std::vector<std::uint32_t> weight;  // of 256
};

Taps taps(int source, int target) {
  Taps made;
  const double step = static_cast<double>(source) / target;
  made.start.reserve(static_cast<std::size_t>(target) + 1);
  for (int i = 0; i < target; ++i) {
    made.start.push_back(static_cast<std::uint32_t>(made.index.size()));
    const double begin = i * step;
    const double end = std::min<double>((i + 1) * step, source);
    const std::size_t first = made.index.size();
    std::uint32_t total = 0;
    for (int cell = static_cast<int>(begin); cell < end && cell < source; ++cell) {
      const double covered = std::min<double>(cell + 1, end) - std::max<double>(cell, begin);
      const auto weight = static_cast<std::uint32_t>(std::lround(covered / step * 256));
      if (weight == 0) continue;
      made.index.push_back(cell);
      made.weight.push_back(weight);
      total += weight;
    }
    if (made.index.size() == first) {  // a sliver: the nearest cell alone
      made.index.push_back(std::min(static_cast<int>(begin), source - 1));
      made.weight.push_back(256);
      continue;
    }
    // Rounding leftovers go to the heaviest tap, so that every target cell weighs 256 exactly.
    auto heaviest = std::max_element(made.weight.begin() + static_cast<std::ptrdiff_t>(first),
                                     made.weight.end());
    *heaviest = *heaviest + 256 - total;
  }
  made.start.push_back(static_cast<std::uint32_t>(made.index.size()));
  return made;
}

// Two channels a word: red and blue (or alpha and green) in 16-bit lanes, so that a channel times
// a weight of at most 256, summed over weights that add up to 256, never spills into its
// neighbour.
constexpr std::uint32_t kLanes = 0x00FF00FFu;
inline std::uint32_t packed(std::uint32_t lo, std::uint32_t hi) {
  return (((lo + 0x00800080u) >> 8) & kLanes) | ((((hi + 0x00800080u) >> 8) & kLanes) << 8);
}

Bitmap shrink(const Bitmap& source, int width, int height) {
  const Taps columns = taps(source.width, width);
  const Taps rows = taps(source.height, height);
  // Across first, every source row to the target width.
  std::vector<std::uint32_t> across(static_cast<std::size_t>(width) * source.height);
  for (int y = 0; y < source.height; ++y) {
    const std::uint32_t* in = source.pixels.data() + static_cast<std::size_t>(y) * source.width;
    std::uint32_t* out = across.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      std::uint32_t lo = 0, hi = 0;
      for (std::uint32_t t = columns.start[x]; t < columns.start[x + 1]; ++t) {
        const std::uint32_t pixel = in[columns.index[t]];
        lo += (pixel & kLanes) * columns.weight[t];
        hi += ((pixel >> 8) & kLanes) * columns.weight[t];
      }
      out[x] = packed(lo, hi);
    }
  }
  // Then down, a whole row at a time.
  Bitmap result{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  std::vector<std::uint32_t> lo(static_cast<std::size_t>(width)),
      hi(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::fill(lo.begin(), lo.end(), 0);
    std::fill(hi.begin(), hi.end(), 0);
    for (std::uint32_t t = rows.start[y]; t < rows.start[y + 1]; ++t) {
      const std::uint32_t* in = across.data() + static_cast<std::size_t>(rows.index[t]) * width;
      const std::uint32_t weight = rows.weight[t];
      for (int x = 0; x < width; ++x) {
        lo[x] += (in[x] & kLanes) * weight;
        hi[x] += ((in[x] >> 8) & kLanes) * weight;
      }
    }
    std::uint32_t* out = result.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) out[x] = packed(lo[x], hi[x]);
  }
  return result;
}

// Each pixel the exact average of a 2 x 2 block (a last odd row or column is left out): cheap,
// two channels at a time in one word, so large pictures are brought near their size fast.
Bitmap halve(const Bitmap& source) {
  const int width = source.width / 2;
  const int height = source.height / 2;
  Bitmap result{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* top = source.pixels.data() +
                               static_cast<std::size_t>(2 * y) * source.width;
    const std::uint32_t* bottom = top + source.width;
    std::uint32_t* out = result.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x],
                          d = bottom[2 * x + 1];
      const std::uint32_t lo = (a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) +
                               (d & 0x00FF00FFu);
      const std::uint32_t hi = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu) +
                               ((c >> 8) & 0x00FF00FFu) + ((d >> 8) & 0x00FF00FFu);
      out[x] = (((lo + 0x00020002u) >> 2) & 0x00FF00FFu) |
               ((((hi + 0x00020002u) >> 2) & 0x00FF00FFu) << 8);
    }
  }
  return result;
}

// Nearest source pixel by centre: growing is rare (small windows in large tiles) and a sharp
// picture of a tiny window reads better than a blurred one.
Bitmap grow(const Bitmap& source, int width, int height) {
  Bitmap result{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    const int sy = std::min(source.height - 1,
                            static_cast<int>((y + 0.5) * source.height / height));
    for (int x = 0; x < width; ++x) {
      const int sx = std::min(source.width - 1, static_cast<int>((x + 0.5) * source.width / width));
      result.pixels[static_cast<std::size_t>(y) * width + x] =
          source.pixels[static_cast<std::size_t>(sy) * source.width + sx];
    }
  }
  return result;
}

}  // namespace

Bitmap scaledBitmap(const Bitmap& source, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (source.isNull() ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * source.height) {
    return Bitmap{width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  }
  if (width == source.width && height == source.height) return source;
  if (width <= source.width && height <= source.height) {
    if (source.width < 2 * width || source.height < 2 * height)
      return shrink(source, width, height);
    Bitmap half = halve(source);
    while (half.width >= 2 * width && half.height >= 2 * height) half = halve(half);
    return shrink(half, width, height);
  }
  if (width >= source.width && height >= source.height) return grow(source, width, height);
  // Shrinking one way and growing the other: grow first, then shrink.
  return shrink(grow(source, std::max(width, source.width), std::max(height, source.height)), width,
                height);
}

}  // namespace tarnwick
