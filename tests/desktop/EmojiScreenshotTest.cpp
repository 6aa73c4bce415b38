// Emoji in outside texts draw as pictures rather than empty boxes: a window title on the desktop
// window, a clipboard row and a rule title, saved in both appearances for a person to look at.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QPainter>

#include "../views/ViewTestSupport.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopWindow.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "services/clipboard/ClipboardPicker.h"
#include "support/ClipboardWorld.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/kit/Fonts.h"
#include "views/pages/MappingRuleRow.h"

namespace tarnwick {
namespace {

using namespace viewtest;
using std::chrono::milliseconds;

// The name must match an installed family exactly, so a machine with only some other emoji font
// skips these tests.
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

// Qt's font database needs a running GUI application, so SetUp calls application() before this.
bool hasEmojiFont() { return QFontDatabase::families().contains(kEmojiFamily); }

// Whether `area` of `image` holds colour (an emoji's picture), not only greys and one tint.
bool hasColour(const QImage& image, const QRect& area) {
  // QRect's bottom() and right() are the last pixels inside it, hence <=: a 120 by 60 image is
  // read up to x 119, y 59. An empty area gives no passes and the answer false.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Both limits matter, on scales of 0 to 255. Near-black (10, 0, 0) has full saturation but
      // value 10, and pale (200, 180, 180) has value 200 but saturation of about 25; neither
      // counts, while (255, 200, 0) does. One such pixel is enough.
      if (pixel.hsvSaturation() > 120 && pixel.value() > 90) return true;
    }
  }
  return false;
}

class EmojiScreenshotTest : public ::testing::Test {
 protected:
  // A skip here keeps the test's body from running; TearDown still runs.
  void SetUp() override {
    application();
    if (!hasEmojiFont()) GTEST_SKIP() << "no colour emoji font on this machine";
  }
  // The appearance outlives a test, so the loops below would otherwise leave their last one to the
  // next test.
  void TearDown() override { setAppearance(Appearance::light); }
};

TEST_F(EmojiScreenshotTest, TheViewsFontDrawsEmojiAsPictures) {
  // The interface font falls back to the emoji font for what it lacks.
  QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
  // A new QImage's pixels are uninitialised, and stray ones could pass for colour. White paper and
  // the black pen have no saturation, so only a glyph's own picture can pass.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(Fonts::system(28));
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("🎉🌴"));
  painter.end();
  EXPECT_TRUE(hasColour(image, image.rect()));
}

TEST_F(EmojiScreenshotTest, AWindowTitleOnTheDesktopWindow) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimScenario::load(desktop, R"({
    "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 64, 1440, 811]}],
    "applications": [{"pid": 10, "bundle": "com.example.editor", "name": "Editor",
      "windows": [{"number": 100, "title": "Trip plans 🏝️✈️ 🎉", "frame": [200, 120, 900, 560]}],
      "menus": [{"title": "File"}]}],
    "front": 10,
    "keyboards": [{"name": "USB Keyboard", "transport": "usb", "vendor": 1133}]
  })");
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
  DesktopWindow window(desktop, mapping);
  QMenu menu(QStringLiteral("Tarnwick"));
  window.setStatusMenu(&menu);
  window.resize(1440, 900 + window.layout()->itemAt(0)->widget()->sizeHint().height());
  window.show();
  // The simulated desktop's pending work runs first, then the Qt events it may have posted; each
  // change of appearance repeats the pair before the picture is taken.
  scheduler.runUntilIdle();
  QCoreApplication::processEvents();
  for (Appearance appearance : kAppearances) {
    setAppearance(appearance);
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    saveWindowScreenshot(window, "emoji-desktop-window-title", appearance);
    // The title bar's middle, clear of the coloured window buttons at its left.
    DesktopScreenView& view = *window.screenView();
    const QImage picture = view.grab().toImage();
    // The window spans x 200 to 1100 from y 120. Leaving out 120 at each end gives x 320 to 980, y
    // 120 to 148, in display coordinates that localPoint turns into the view's.
    const QRectF bar(view.localPoint({200 + 120, 120}), view.localPoint({1100 - 120, 120 + 28}));
    EXPECT_TRUE(hasColour(picture, bar.toRect())) << appearanceName(appearance);
  }
  scheduler.shutdown();
}

TEST_F(EmojiScreenshotTest, AClipboardRow) {
  test_support::ClipboardWorld world;
  auto history = world.makeHistory();
  ClipboardOptions options = test_support::ClipboardWorld::capturing();
  history->configure(options, false);
  // The options are settled before the copy, so that it happens under them.
  world.scheduler.runUntilIdle();
  world.copy("Booked the cabin 🏡 for the weekend 🎉", test_support::ClipboardWorld::notes);
  ScreenMapping mapping{{{0, 0}, {1440, 900}}, QRect(0, 0, 1440, 900)};
  ClipboardPickerPanel* panel = nullptr;
  // The picker owns the panel it is handed; the raw pointer only lets the test photograph it, and
  // is not used after dismiss.
  ClipboardPicker picker(*history, world.desktop.platform(), [&] {
    auto made = std::make_unique<ClipboardPickerPanel>(mapping);
    panel = made.get();
    return made;
  });
  picker.show(false, nullptr);
  world.scheduler.runUntilIdle();
  QCoreApplication::processEvents();
  ASSERT_NE(panel, nullptr);
  for (Appearance appearance : kAppearances) {
    setAppearance(appearance);
    QCoreApplication::processEvents();
    saveWindowScreenshot(*panel, "emoji-clipboard-row", appearance);
  }
  picker.dismiss();
  // processEvents leaves deleteLater objects waiting here, so their deletion is asked for by name,
  // while the world and mapping still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(EmojiScreenshotTest, ARuleTitle) {
  const MappingRow row{.rule = {.id = "party",
                                .title = "Celebrate 🎉 with a shortcut 🚀",
                                .input = {8, Modifiers::control},
                                .output = Shortcut{8, Modifiers::command}},
                       .caption = std::nullopt,
                       .inputKeycaps = KeyboardKeycaps::mac};
  for (Appearance appearance : kAppearances) {
    // Each appearance gets a new row, and saveScreenshot is handed the appearance, so the loop
    // does not set it. Nothing is asserted about the picture.
    MappingRuleRow rule(row, {});
    saveScreenshot(rule, "emoji-rule-title", appearance, 620);
  }
}

}  // namespace
}  // namespace tarnwick
