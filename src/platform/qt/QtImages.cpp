#include "platform/qt/QtImages.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarnwick {

namespace {

// Decoded images take four bytes a pixel (32-bit formats), whatever the file's own depth.
constexpr std::uint64_t bytesPerPixel = 4;

// The size that fits within `maxPixelSize` on the longer side, never larger than `size`.
QSize fitted(QSize size, int maxPixelSize) {
  const int longer = std::max(size.width(), size.height());
  if (longer <= maxPixelSize) return size;
  const double factor = static_cast<double>(maxPixelSize) / longer;
  return QSize(std::max(1, static_cast<int>(std::lround(size.width() * factor))),
               std::max(1, static_cast<int>(std::lround(size.height() * factor))));
}

}  // namespace

QtImages::QtImages(std::size_t allocationLimit) : allocationLimit_(allocationLimit) {}

std::optional<Data> QtImages::thumbnail(std::span<const std::uint8_t> file, int maxPixelSize) {
  if (file.empty() || maxPixelSize < 1 || file.size() > static_cast<std::size_t>(INT_MAX)) {
    return std::nullopt;
  }
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                                   static_cast<qsizetype>(file.size()));
  QBuffer input;
  input.setData(bytes);
  if (!input.open(QIODevice::ReadOnly)) return std::nullopt;

  QImageReader reader(&input);
  reader.setAutoTransform(true);
  // Qt's own limit, in whole megabytes (0 would mean none), backs up the check below.
  const std::size_t megabytes = std::max<std::size_t>(1, (allocationLimit_ + (1u << 20) - 1) >> 20);
  reader.setAllocationLimit(static_cast<int>(std::min<std::size_t>(megabytes, INT_MAX)));
  // The header's size decides before decoding: a small file may claim a vast image.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::nullopt;
  const std::uint64_t pixels = static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height());
  if (pixels > allocationLimit_ / bytesPerPixel) return std::nullopt;

  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  // The orientation may have swapped the sides, so fit the decoded image, not the header size.
  const QSize target = fitted(image.size(), maxPixelSize);
  if (target != image.size()) {
    image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  QByteArray png;
  QBuffer output(&png);
  if (!output.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&output, "png");
  if (!writer.write(image)) return std::nullopt;
  return Data(png.begin(), png.end());
}

}  // namespace tarnwick
