// One card drawn on its own: where its thumbnail comes from and what it paints.

#include "views/switcher/WindowEntry.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>
#include <random>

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

TEST(WindowEntryTest, EachBadgeReadsOutItsOwnLabel) {
  application();
  SwitchWindow music = window();
  music.app.localizedName = "Music";
  music.windowTitle = "Now Playing";
  music.fullScreen = true;
  music.spaceNumbers = {3};
  WindowEntry entry({}, nullptr);
  entry.resize(200, 150);
  entry.setEntry(music, {.style = SwitcherStyle::thumbnails, .scale = 1});
  (void)entry.grab();
  const auto drawn = entry.drawnBadges();
  ASSERT_EQ(drawn.size(), 2u);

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
  EXPECT_EQ(names, (QStringList{"Full screen", "Space 3"}));
  EXPECT_EQ(card->text(QAccessible::Value), "Full screen, Space 3")
      << "the card says every badge";
}

// A badge drawn as its label is wider than any symbol or Space number alone.
constexpr qreal kCompactBadgeWidth = 30;

// The badges say where a window is: a long title is cut in the middle beside them, and they
// keep the form of the card's look and width.
TEST(WindowEntryTest, BadgesStayBesideAnyTitleInTheirCardsForm) {
  application();
  struct Case {
    const char* what;
    SwitcherStyle style;
    int width;
    int height;
    bool wide;
  };
  const Case cases[] = {
      {"a list row", SwitcherStyle::list, 282, 40, false},
      {"a thumbnail card 200 wide: two badges as labels", SwitcherStyle::thumbnails, 200, 156, true},
      {"a thumbnail card 160 wide: two badges compact", SwitcherStyle::thumbnails, 160, 156, false},
      {"an icon tile", SwitcherStyle::icons, 128, 110, false},
  };
  const char* titles[] = {
      "Notes",
      "Quarterly planning for the third quarter of the year, with every team's roadmap",
      "\u05de\u05e1\u05de\u05da \u05d7\u05d3\u05e9 \u05e9\u05dc \u05d4\u05e2\u05e8\u05d5\u05ea "
      "\u05d0\u05e8\u05d5\u05da \u05de\u05d0\u05d5\u05d3 \u05de\u05d0\u05d5\u05d3 \u05de\u05d0\u05d5\u05d3",
      "\U0001F389\U0001F680 Launch party \U0001F973\U0001F37E\U0001F38A plans and a guest list "
      "\U0001F468\u200D\U0001F469\u200D\U0001F467 far too long",
  };
  SwitchWindow minimized = window();
  minimized.minimized = true;
  minimized.spaceNumbers = {2};
  for (const Case& c : cases) {
    for (const char* title : titles) {
      minimized.windowTitle = title;
      WindowEntry entry({}, nullptr);
      entry.resize(c.width, c.height);
      entry.setEntry(minimized, {.style = c.style, .scale = 1});
      (void)entry.grab();
      const auto drawn = entry.drawnBadges();
      ASSERT_EQ(drawn.size(), 2u) << c.what << ", " << title;
      EXPECT_EQ(drawn[0].second, "Minimized");
      EXPECT_EQ(drawn[1].second, "Space 2");
      for (const auto& [box, label] : drawn) {
        EXPECT_EQ(box.width() > kCompactBadgeWidth, c.wide)
            << c.what << ", " << title << ": " << label.toStdString();
        EXPECT_TRUE(QRectF(entry.rect()).contains(box)) << c.what << ", " << title;
      }
    }
  }
}

// The rule behind it, over many cards: a card draws the same badges whatever its title, all of
// them inside the card.
TEST(WindowEntryTest, ACardsBadgesNeverDependOnItsTitle) {
  application();
  std::mt19937 random(4122);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const std::string words[] = {"Report", "\u05d8\u05d9\u05d5\u05d8\u05d4", "\U0001F680",
                               "\u0645\u0644\u0627\u062d\u0638\u0627\u062a", "r\u00e9sum\u00e9",
                               "WindowSwitcher.cpp", "\U0001F468\u200D\U0001F469\u200D\U0001F467"};
  const SwitcherStyle styles[] = {SwitcherStyle::thumbnails, SwitcherStyle::icons,
                                  SwitcherStyle::list};
  for (int step = 0; step < 120; ++step) {
    SwitchWindow card = window();
    card.minimized = pick(0, 1) == 1;
    card.hidden = pick(0, 2) == 0;
    card.fullScreen = pick(0, 3) == 0;
    for (int space = pick(0, 2); space > 0; --space) card.spaceNumbers.push_back(pick(1, 12));
    const SwitcherStyle style = styles[pick(0, 2)];
    const double scale = pick(0, 1) == 1 ? 1 : 0.6;
    const int width = style == SwitcherStyle::list ? pick(170, 400) : pick(90, 380);
    const int height = style == SwitcherStyle::list ? 40 : 156;
    std::string title;
    for (int word = pick(1, 16); word > 0; --word) title += words[pick(0, 6)] + " ";

    const auto badgesWith = [&](const std::string& shown) {
      card.windowTitle = shown;
      WindowEntry entry({}, nullptr);
      entry.resize(width, height);
      entry.setEntry(card, {.style = style, .scale = scale});
      (void)entry.grab();
      for (const auto& [box, label] : entry.drawnBadges())
        EXPECT_TRUE(QRectF(entry.rect()).contains(box)) << step << ": " << label.toStdString();
      return entry.drawnBadges();
    };
    EXPECT_EQ(badgesWith(title), badgesWith("A")) << "step " << step << ": " << title;
  }
}

}  // namespace
}  // namespace tarnwick
