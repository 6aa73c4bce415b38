#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// Per-channel sums of premultiplied pixels, weighted in 1/256 steps.
struct Accumulator {
  std::uint64_t a = 0, r = 0, g = 0, b = 0;

  void add(std::uint32_t pixel, std::uint32_t weight) {
    a += ((pixel >> 24) & 0xFF) * weight;
    r += ((pixel >> 16) & 0xFF) * weight;
    g += ((pixel >> 8) & 0xFF) * weight;
    b += (pixel & 0xFF) * weight;
  }
  std::uint32_t average(std::uint64_t total) const {
    auto channel = [total](std::uint64_t sum) {
      return static_cast<std::uint32_t>(std::min<std::uint64_t>((sum + total / 2) / total, 255));
    };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
  }
};

// For each target index, the source cells it covers and how much of the first and last one:
// box filtering in one dimension, in fixed point (256 per source cell).
struct Span {
  int first = 0;
  int last = 0;  // inclusive
  std::uint32_t firstWeight = 256;
  std::uint32_t lastWeight = 256;
};

std::vector<Span> spans(int source, int target) {
  std::vector<Span> list(static_cast<std::size_t>(target));
  const double step = static_cast<double>(source) / target;
  for (int i = 0; i < target; ++i) {
    const double begin = i * step;
    const double end = std::min<double>((i + 1) * step, source);
    Span span;
    span.first = static_cast<int>(begin);
    span.last = std::max(span.first, static_cast<int>(std::ceil(end)) - 1);
    span.firstWeight = static_cast<std::uint32_t>(std::lround((span.first + 1 - begin) * 256));
    span.lastWeight = static_cast<std::uint32_t>(std::lround((end - span.last) * 256));
    if (span.first == span.last) span.firstWeight = span.lastWeight = static_cast<std::uint32_t>(std::lround((end - begin) * 256));
    span.firstWeight = std::max<std::uint32_t>(span.firstWeight, 1);
    span.lastWeight = std::max<std::uint32_t>(span.lastWeight, 1);
    list[static_cast<std::size_t>(i)] = span;
  }
  return list;
}

std::uint32_t weightAt(const Span& span, int index) {
  if (index == span.first) return span.firstWeight;
  if (index == span.last) return span.lastWeight;
  return 256;
}

Bitmap shrink(const Bitmap& source, int width, int height) {
  Bitmap result{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  const auto columns = spans(source.width, width);
  const auto rows = spans(source.height, height);
  // Rows first: one pass over the source builds each target row's horizontal averages.
  std::vector<Accumulator> line(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::fill(line.begin(), line.end(), Accumulator{});
    const Span& rowSpan = rows[static_cast<std::size_t>(y)];
    std::uint64_t rowTotal = 0;
    for (int sy = rowSpan.first; sy <= rowSpan.last; ++sy) {
      const std::uint32_t rowWeight = weightAt(rowSpan, sy);
      rowTotal += rowWeight;
      const std::uint32_t* sourceRow = source.pixels.data() + static_cast<std::size_t>(sy) * source.width;
      for (int x = 0; x < width; ++x) {
        const Span& columnSpan = columns[static_cast<std::size_t>(x)];
        Accumulator& sum = line[static_cast<std::size_t>(x)];
        for (int sx = columnSpan.first; sx <= columnSpan.last; ++sx) {
          sum.add(sourceRow[sx], rowWeight * weightAt(columnSpan, sx));
        }
      }
    }
    std::uint32_t* targetRow = result.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const Span& columnSpan = columns[static_cast<std::size_t>(x)];
      std::uint64_t columnTotal = 0;
      for (int sx = columnSpan.first; sx <= columnSpan.last; ++sx) columnTotal += weightAt(columnSpan, sx);
      targetRow[x] = line[static_cast<std::size_t>(x)].average(rowTotal * columnTotal);
    }
  }
  return result;
}

// Nearest source pixel by centre: growing is rare (small windows in large tiles) and a sharp
// picture of a tiny window reads better than a blurred one.
Bitmap grow(const Bitmap& source, int width, int height) {
  Bitmap result{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    const int sy = std::min(source.height - 1, static_cast<int>((y + 0.5) * source.height / height));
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
  if (source.isNull() || source.pixels.size() != static_cast<std::size_t>(source.width) * source.height) {
    return Bitmap{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  }
  if (width == source.width && height == source.height) return source;
  if (width <= source.width && height <= source.height) return shrink(source, width, height);
  if (width >= source.width && height >= source.height) return grow(source, width, height);
  // Shrinking one way and growing the other: grow first, then shrink.
  return shrink(grow(source, std::max(width, source.width), std::max(height, source.height)), width, height);
}

}  // namespace tarnwick
