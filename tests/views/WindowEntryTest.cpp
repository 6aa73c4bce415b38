// One card drawn on its own: where its thumbnail comes from and what it paints.

#include "views/switcher/WindowEntry.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>

#include "ViewTestSupport.h"
#include "platform/runtime/ManualScheduler.h"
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


TEST(WindowEntryTest, AThumbnailNearItsSizeIsDrawnAtOnce) {
  Card card(nullptr);
  card.entry.setThumbnail(plainBitmap(360, 200, 0xFF2060C0));
  EXPECT_EQ(card.previewCentre(), QColor(0x20, 0x60, 0xC0));
}

TEST(WindowEntryTest, ALargeThumbnailIsScaledInTheBackgroundThenShown) {
  ManualScheduler scheduler;
  ThumbnailScaler scaler(scheduler);
  Card card(&scaler);
  card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFFC02020));
  const QColor before = card.previewCentre();
  EXPECT_NE(before, QColor(0xC0, 0x20, 0x20)) << "not scaled yet: the card shows its icon meanwhile";
  scheduler.runUntilIdle();
  EXPECT_EQ(card.previewCentre(), QColor(0xC0, 0x20, 0x20));

  // A new picture replaces the old one, and a result for the old one is dropped.
  card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFF20C020));
  card.previewCentre();
  card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFF2020C0));
  card.previewCentre();
  scheduler.runUntilIdle();
  EXPECT_EQ(card.previewCentre(), QColor(0x20, 0x20, 0xC0));
}

TEST(WindowEntryTest, ScaledThumbnailsForACardOrScalerThatIsGoneAreDropped) {
  ManualScheduler scheduler;
  ThumbnailScaler scaler(scheduler);
  QPointer<WindowEntry> gone;
  {
    Card card(&scaler);
    gone = &card.entry;
    card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFFC02020));
    card.previewCentre();
    scheduler.advance(milliseconds(0));  // the batch is handed to the background
  }
  EXPECT_FALSE(gone);
  scheduler.runUntilIdle();  // its result comes back to no one

  auto alone = std::make_unique<ThumbnailScaler>(scheduler);
  Card card(alone.get());
  card.entry.setThumbnail(plainBitmap(2400, 1500, 0xFFC02020));
  card.previewCentre();
  alone.reset();
  scheduler.runUntilIdle();
  EXPECT_NE(card.previewCentre(), QColor(0xC0, 0x20, 0x20)) << "nothing arrives from a scaler that is gone";
}

TEST(WindowEntryTest, WithAScalerAPaintCopiesTheWindowsKeptPictureAndNeverScales) {
  ManualScheduler scheduler;
  ThumbnailScaler scaler(scheduler);
  SwitchWindow numbered = window();
  numbered.accessibilityID = 42;  // pictures are kept by window number
  {
    Card opened(&scaler);
    opened.entry.setEntry(numbered, {.style = SwitcherStyle::thumbnails, .scale = 1});
    opened.entry.setThumbnail(plainBitmap(360, 200, 0xFF2060C0));
    opened.previewCentre();
    scheduler.runUntilIdle();
    ASSERT_EQ(opened.previewCentre(), QColor(0x20, 0x60, 0xC0));
  }
  // The next opening's card of the same window, with a newer capture: the kept picture shows at
  // once while the workers scale the new one.
  Card reopened(&scaler);
  reopened.entry.setEntry(numbered, {.style = SwitcherStyle::thumbnails, .scale = 1});
  reopened.entry.setThumbnail(plainBitmap(360, 200, 0xFF20C020));
  EXPECT_EQ(reopened.previewCentre(), QColor(0x20, 0x60, 0xC0));
  scheduler.runUntilIdle();
  EXPECT_EQ(reopened.previewCentre(), QColor(0x20, 0xC0, 0x20));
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

TEST(WindowEntryTest, ABadgeGivesWayToTheTitleAndReadsOutItsOwnLabel) {
  application();
  SwitchWindow music = window();
  music.app.localizedName = "Music";
  music.windowTitle = "Now Playing";
  music.fullScreen = true;
  music.spaceNumbers = {3};
  WindowEntry entry({}, nullptr);
  entry.resize(200, 150);  // wider than 185: the badges share the title row
  entry.setEntry(music, {.style = SwitcherStyle::thumbnails, .scale = 1});
  (void)entry.grab();
  const auto drawn = entry.drawnBadges();
  ASSERT_FALSE(drawn.empty()) << "a short title leaves room for a badge";
  EXPECT_EQ(drawn.front().second, "Full screen");
  for (const auto& [box, label] : drawn)
    EXPECT_LT(box.width(), 40) << "compact beside the title: " << label.toStdString();

  // The badges read out as children of the card, each by its own label.
  QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&entry);
  ASSERT_NE(card, nullptr);
  QStringList names;
  for (int i = 0; i < card->childCount(); ++i) {
    QAccessibleInterface* child = card->child(i);
    ASSERT_NE(child, nullptr);
    if (child->role() == QAccessible::StaticText) names << child->text(QAccessible::Name);
    EXPECT_EQ(card->indexOfChild(child), i);
    EXPECT_EQ(child->parent(), card);
  }
  EXPECT_EQ(names.size(), static_cast<qsizetype>(drawn.size()));
  EXPECT_EQ(names.front(), "Full screen");
  EXPECT_EQ(card->text(QAccessible::Value), "Full screen, Space 3")
      << "the card still says every badge";

  // A title as long as the row leaves no badge beside it.
  music.windowTitle = "Now Playing — a title long enough to fill the whole row of the card";
  entry.setEntry(music, {.style = SwitcherStyle::thumbnails, .scale = 1});
  (void)entry.grab();
  EXPECT_TRUE(entry.drawnBadges().empty());
  EXPECT_EQ(card->childCount(), 0);
}

}  // namespace
}  // namespace tarnwick
