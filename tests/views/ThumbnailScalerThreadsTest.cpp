// The thumbnails of the switcher's cards scaled on the real scheduler's background threads, as
// in the running program: results land on the main thread, and none reaches a card that is gone.
// Run under ThreadSanitizer by scripts/test.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "ViewTestSupport.h"
#include "platform/qt/QtScheduler.h"
#include "support/EventLoopWaits.h"
#include "views/switcher/ThumbnailScaler.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {
namespace {

using namespace viewtest;

SharedBitmap plainBitmap(QRgb colour) {
  Bitmap bitmap;
  bitmap.width = 2400;
  bitmap.height = 1500;
  bitmap.pixels.assign(
      static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), colour);
  return std::make_shared<const Bitmap>(std::move(bitmap));
}

std::unique_ptr<WindowEntry> card(ThumbnailScaler& scaler, int number, QRgb colour) {
  auto entry = std::make_unique<WindowEntry>(WindowEntryCallbacks{}, &scaler);
  entry->resize(200, 150);
  entry->setEntry({.id = Uuid{1, static_cast<std::uint64_t>(number)}, .windowTitle = "Window"},
                  {.style = SwitcherStyle::thumbnails, .scale = 1});
  entry->setThumbnail(plainBitmap(colour));
  return entry;
}

QColor previewCentre(WindowEntry& entry) { return pixelAt(entry, QPointF(100, 95)); }

TEST(ThumbnailScalerThreadsTest, ScaledOnBackgroundThreadsAndHandedBackOnTheMainThread) {
  application();
  QtScheduler scheduler;
  {
    ThumbnailScaler scaler(scheduler);
    std::vector<std::unique_ptr<WindowEntry>> cards;
    for (int i = 0; i < 8; ++i)
      cards.push_back(card(scaler, i, 0xFF000000u | static_cast<QRgb>(0x101010 * (i + 1))));
    for (auto& entry : cards) previewCentre(*entry);  // the first drawing asks for them
    // Two cards go while their pictures are being made.
    QPointer<WindowEntry> gone = cards[1].get();
    cards[1].reset();
    cards[6].reset();
    EXPECT_FALSE(gone);
    EXPECT_TRUE(spinUntil([&] {
      for (std::size_t i = 0; i < cards.size(); ++i) {
        if (cards[i] && previewCentre(*cards[i]) != QColor(0x10 * static_cast<int>(i + 1),
                                                           0x10 * static_cast<int>(i + 1),
                                                           0x10 * static_cast<int>(i + 1))) {
          return false;
        }
      }
      return true;
    }));
    // A card and its scaler that go with work in flight: the results find no one.
    auto leaving = std::make_unique<ThumbnailScaler>(scheduler);
    auto last = card(*leaving, 9, 0xFFC02020);
    previewCentre(*last);
    QCoreApplication::processEvents();  // the batch goes to a background thread
    last.reset();
    leaving.reset();
  }
  scheduler.shutdown();
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace tarnwick
