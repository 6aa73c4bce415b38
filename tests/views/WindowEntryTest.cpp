// One card drawn on its own: where its thumbnail comes from and what it paints.

#include "views/switcher/WindowEntry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "ViewTestSupport.h"
#include "views/kit/Theme.h"
#include "views/switcher/ThumbnailScaler.h"

namespace tarnwick {
namespace {

using namespace viewtest;

// A thumbnail of one colour.
SharedBitmap plainBitmap(int width, int height, QRgb colour) {
  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
  return std::make_shared<const Bitmap>(std::move(bitmap));
}

SwitchWindow window() {
  return {.id = Uuid{1, 2}, .element = AXElement(7, 1), .app = {.pid = 7, .localizedName = "Editor"}, .windowTitle = "Notes"};
}

// A thumbnail card 200 by 150 points.
struct Card {
  explicit Card(ThumbnailScaler* scaler) : entry({}, scaler) {
    application();
    entry.resize(200, 150);
    entry.setEntry(window(), {.style = SwitcherStyle::thumbnails, .scale = 1});
  }
  // The colour at the middle of the preview area, drawn at twice the resolution.
  QColor previewCentre() { return pixelAt(entry, QPointF(100, 95)); }
  WindowEntry entry;
};

// Lets the scaler start its batches, the workers finish and their results land.
void settle() {
  QCoreApplication::processEvents();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
}

TEST(WindowEntryTest, AThumbnailNearItsSizeIsDrawnAtOnce) {
  Card card(nullptr);
  card.entry.setThumbnail(plainBitmap(360, 200, 0xFF2060C0));
  EXPECT_EQ(card.previewCentre(), QColor(0x20, 0x60, 0xC0));
}

TEST(WindowEntryTest, ALargeThumbnailIsScaledByWorkersThenShown) {
  ThumbnailScaler scaler;
  Card card(&scaler);
  card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFFC02020));
  const QColor before = card.previewCentre();
  EXPECT_NE(before, QColor(0xC0, 0x20, 0x20)) << "not scaled yet: the card shows its icon meanwhile";
  settle();
  EXPECT_EQ(card.previewCentre(), QColor(0xC0, 0x20, 0x20));

  // A new picture replaces the old one, and a result for the old one is dropped.
  card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFF20C020));
  card.previewCentre();
  card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFF2020C0));
  card.previewCentre();
  settle();
  EXPECT_EQ(card.previewCentre(), QColor(0x20, 0x20, 0xC0));
}

TEST(WindowEntryTest, ScaledThumbnailsForACardThatIsGoneAreDropped) {
  ThumbnailScaler scaler;
  QPointer<WindowEntry> gone;
  {
    Card card(&scaler);
    gone = &card.entry;
    card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFFC02020));
    card.previewCentre();
    QCoreApplication::processEvents();  // the batch starts on a worker
  }
  EXPECT_FALSE(gone);
  settle();  // its result comes back to no one
}

TEST(WindowEntryTest, SelectionIsTheAccentOverTheCardInBothAppearances) {
  for (Appearance appearance : kAppearances) {
    setAppearance(appearance);
    Card card(nullptr);
    card.entry.setEntry(window(), {.style = SwitcherStyle::thumbnails, .scale = 1, .selected = true});
    // The border, 3 points of the accent inside the edge, halfway down the left side.
    const QColor border = pixelAt(card.entry, QPointF(1, 75));
    EXPECT_EQ(border, Theme::controlAccent(appearance)) << appearanceName(appearance);
  }
  setAppearance(Appearance::light);
}

}  // namespace
}  // namespace tarnwick
