#include "views/switcher/BitmapImage.h"

namespace tarnwick {

QImage bitmapImage(const SharedBitmap& bitmap) {
  if (!bitmap || bitmap->isNull() ||
      bitmap->pixels.size() < static_cast<std::size_t>(bitmap->width) * static_cast<std::size_t>(bitmap->height)) {
    return {};
  }
  // The pixels are laid out as Qt's premultiplied ARGB32; the image holds a share of the bitmap.
  auto* holder = new SharedBitmap(bitmap);
  return QImage(
      reinterpret_cast<const uchar*>(bitmap->pixels.data()), bitmap->width, bitmap->height,
      static_cast<qsizetype>(bitmap->width) * 4, QImage::Format_ARGB32_Premultiplied,
      [](void* share) { delete static_cast<SharedBitmap*>(share); }, holder);
}

}  // namespace tarnwick
