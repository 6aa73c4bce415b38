#pragma once

#include <QImage>

#include "platform/Bitmap.h"

namespace tarnwick {

// The bitmap's pixels seen as a Qt image, without copying them: the image keeps the bitmap alive
// for as long as it or a copy of it lives. A null image for none.
QImage bitmapImage(const SharedBitmap& bitmap);

}  // namespace tarnwick
