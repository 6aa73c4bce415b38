/*
 * Feeds QtImages::thumbnail pictures that Qt encodes in memory, broken bytes, and PNG files built
 * by hand, then decodes each thumbnail it expects to get and checks its size. Building the PNG
 * chunks by hand allows a header to claim a size that no test could afford to encode. The size
 * limit passed to thumbnail is in pixels, the one passed to the constructor in bytes.
 */
#include "platform/qt/QtImages.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <array>
#include <cstring>
#include <string>

namespace tarnwick {
namespace {

// The transformation goes into the file as orientation metadata; the stored pixels stay unturned.
Data encoded(const QImage& image, const char* format,
             QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setTransformation(transformation);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return Data(bytes.begin(), bytes.end());
}

QImage filled(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

QImage decoded(const Data& png) {
  QImage image;
  EXPECT_TRUE(image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
  return image;
}

// PNG's CRC-32, one bit at a time: `0u - (crc & 1u)` is all ones when the bit shifted out is 1 and
// zero otherwise, so the polynomial is applied only then.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void appendBigEndian(Data& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the body alone, while the checksum covers type and body; an empty IEND thus
// takes 12 bytes. `type` must have at least four characters.
void appendChunk(Data& out, const char* type, const Data& body) {
  appendBigEndian(out, static_cast<std::uint32_t>(body.size()));
  Data typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  appendBigEndian(out, crc32(typed.data(), typed.size()));
}

// A well-formed PNG header that claims a vast 8-bit RGBA image, followed by a few bytes of data.
Data claimedPng(std::uint32_t width, std::uint32_t height) {
  Data png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Data header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", Data{0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  appendChunk(png, "IEND", Data{});
  return png;
}

TEST(QtImagesTest, ScalesTheLongerSideDownToTheLimitAndNeverUp) {
  struct Case {
    QSize source;
    QSize expected;
  };
  // For 1000x3 the factor is 80/1000, which makes the height 0.24; it is held at one pixel, since
  // an image of height 0 would be empty.
  const Case cases[] = {
      {{400, 200}, {80, 40}},
      {{200, 400}, {40, 80}},
      {{80, 80}, {80, 80}},
      {{20, 10}, {20, 10}},
      {{1000, 3}, {80, 1}},
  };
  QtImages images;
  for (const auto& c : cases) {
    const auto thumbnail = images.thumbnail(encoded(filled(c.source.width(), c.source.height(), Qt::red), "png"), 80);
    ASSERT_TRUE(thumbnail) << c.source.width() << "x" << c.source.height();
    const QImage image = decoded(*thumbnail);
    EXPECT_EQ(image.size(), c.expected) << c.source.width() << "x" << c.source.height();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
  }
}

TEST(QtImagesTest, AppliesTheStoredOrientation) {
  // Turned upright, 160x80 is 80x160, which scales to 40x80. Ignoring the orientation would give
  // 80x40.
  const Data jpeg = encoded(filled(160, 80, Qt::blue), "jpeg", QImageIOHandler::TransformationRotate90);
  const auto thumbnail = QtImages().thumbnail(jpeg, 80);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(decoded(*thumbnail).size(), QSize(40, 80));
}

TEST(QtImagesTest, DataThatIsNoImageGivesNone) {
  QtImages images;
  const Data png = encoded(filled(10, 10, Qt::green), "png");
  EXPECT_FALSE(images.thumbnail(Data{}, 80));
  EXPECT_FALSE(images.thumbnail(Data{'h', 'e', 'l', 'l', 'o'}, 80));
  // Forty bytes hold the 8-byte signature, the 25-byte IHDR chunk and 7 bytes of the next: the
  // size is readable, the pixels are not.
  EXPECT_FALSE(images.thumbnail(Data(png.begin(), png.begin() + 40), 80)) << "cut short";
  EXPECT_FALSE(images.thumbnail(png, 0));
}

// A small file that decodes to far more pixels than the limit allows must be refused from its
// header; one that fits is thumbnailed.
TEST(QtImagesTest, ImagesBeyondTheAllocationLimitGiveNone) {
  QImage mono(4000, 4000, QImage::Format_Mono);
  mono.fill(0);
  const Data bomb = encoded(mono, "png");
  ASSERT_LT(bomb.size(), 64u * 1024) << "a few kilobytes that decode to 64 MB";

  // The limit counts four bytes a pixel even for this one-bit image: 4000 x 4000 x 4 is
  // 64,000,000, above 16 MiB and below 128 MiB.
  EXPECT_FALSE(QtImages(16u << 20).thumbnail(bomb, 80));
  const auto fits = QtImages(128u << 20).thumbnail(bomb, 80);
  ASSERT_TRUE(fits);
  EXPECT_EQ(decoded(*fits).size(), QSize(80, 80));

  QtImages images;
  EXPECT_FALSE(images.thumbnail(claimedPng(100000, 100000), 80));
  // Four bytes for each of these pixels is more than a signed 64-bit count can hold, so the size
  // check must not wrap round to a small number.
  EXPECT_FALSE(images.thumbnail(claimedPng(0x7FFFFFFF, 0x7FFFFFFF), 80));
  EXPECT_FALSE(images.thumbnail(claimedPng(9000, 8000), 80)) << "288 MB of pixels";
}

}  // namespace
}  // namespace tarnwick
