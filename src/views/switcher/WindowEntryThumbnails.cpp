// A window card's sharp thumbnail: which it wants, what it paints while the scaler works, and
// what it keeps.

#include "views/switcher/WindowEntry.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/qt/DisplayText.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/switcher/BitmapImage.h"
#include "views/switcher/EntryActionPill.h"
#include "views/switcher/ThumbnailScaler.h"
#include "views/switcher/WindowEntryDrawing.h"

namespace tarnwick {

using namespace entry;

// Provides the card's thumbnail as a pixmap scaled to the pixels it covers. The wanted copy is
// described from the same layout the painting uses, looked up among the pictures the scaler keeps,
// and otherwise ordered from it. sharp_ describes what scaledThumbnail_ holds, while requested_ is
// the latest order, and a finished picture is taken only if it still matches that order.
std::optional<WindowEntry::Sharp> WindowEntry::wantedSharp(const EntryLook& look,
                                                           qreal density) const {
  if (thumbnail_.isNull() || fields_.style != SwitcherStyle::thumbnails) return std::nullopt;
  const QRectF frame(rect());
  const QRectF content = frame.adjusted(look.padding, look.padding, -look.padding, -look.padding);
  const QRectF image = fitted(thumbnail_.size(), previewArea(look, content));
  const QSize pixels = (image.size() * density).toSize();
  if (pixels.isEmpty()) return std::nullopt;
  return Sharp{thumbnailBitmap_.get(),
               pixels,
               density,
               {look.previewRadius, look.previewShadowRadius, look.previewShadowOffset}};
}

// Does ahead of a paint what paintPreview would otherwise start during it. With no scaler it does
// nothing, because scaling would then run right here.
void WindowEntry::prepareSharp() {
  if (!scaler_) return;
  const std::optional<Sharp> wanted = wantedSharp(look(), devicePixelRatioF());
  if (!wanted || sharp_ == *wanted) return;
  // A kept picture of an older capture is not adopted here; paintPreview may show it meanwhile,
  // but the new one is still ordered.
  if (const ThumbnailScaler::Scaled* kept = keptPicture(*wanted);
      kept && kept->isOf(thumbnailBitmap_)) {
    scaledThumbnail_ = kept->picture;
    sharp_ = *wanted;
    return;
  }
  requestSharp(*wanted);
}

// The key names window, size, density and shape but not the capture, so the result may show an
// earlier one: callers must ask isOf before treating it as current. A window without a number has
// no key and finds nothing.
const ThumbnailScaler::Scaled* WindowEntry::keptPicture(const Sharp& sharp) const {
  const auto number = window_.windowNumber();
  if (!scaler_ || !number) return nullptr;
  return scaler_->scaled({*number, sharp.pixels.width(), sharp.pixels.height(), sharp.density,
                          sharp.shape.radius, sharp.shape.shadowRadius, sharp.shape.shadowOffset});
}

// Rounded up to whole points: a radius of 8 and an offset of 2.5 give 11.
qreal WindowEntry::shadowMargin(const PreviewShape& shape) {
  return std::ceil(shape.shadowRadius + shape.shadowOffset);
}

void WindowEntry::takeSharp(const Sharp& sharp, QImage picture) {
  scaledThumbnail_ = QPixmap::fromImage(std::move(picture));
  sharp_ = sharp;
  const auto number = window_.windowNumber();
  // Kept only while its capture is still the card's current one, because it is filed under
  // thumbnailBitmap_; an older picture would pass for the new capture.
  if (scaler_ && number && sharp.bitmap == thumbnailBitmap_.get()) {
    scaler_->keep({*number, sharp.pixels.width(), sharp.pixels.height(), sharp.density,
                   sharp.shape.radius, sharp.shape.shadowRadius, sharp.shape.shadowOffset},
                  thumbnailBitmap_, scaledThumbnail_);
  }
}

void WindowEntry::requestSharp(const Sharp& sharp) {
  // Repaints while the work is under way ask for the same copy again, and this stops them from
  // queueing it twice.
  if (requested_ == sharp) return;
  requested_ = sharp;
  const QImage source = thumbnail_;
  const qreal margin = shadowMargin(sharp.shape);
  // Captures values and not the card, so the work does not depend on what the card does in the
  // meantime.
  auto work = [source, sharp, margin] {
    return sharpThumbnail(source, sharp.pixels, sharp.density, sharp.shape.radius,
                          sharp.shape.shadowRadius, sharp.shape.shadowOffset, margin);
  };
  if (!scaler_) {
    takeSharp(sharp, work());
    return;
  }
  // The worker shares the thumbnail's pixels; the picture is dropped when the card wants another
  // one by the time it comes.
  scaler_->request(this, std::move(work), [this, sharp](QImage picture) {
    if (!(requested_ == sharp) || thumbnailBitmap_.get() != sharp.bitmap) return;
    takeSharp(sharp, std::move(picture));
    update();
  });
}

}  // namespace tarnwick
