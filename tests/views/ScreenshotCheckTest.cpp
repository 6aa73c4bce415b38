// The screenshots' save helper fails the test that drew nothing, drew at the wrong size or could
// not write its file, and passes a picture that was drawn.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPainter>

#include "ViewTestSupport.h"

namespace tarnwick {
namespace {

// A picture of `points` at twice the resolution, with a dot drawn on it unless `flat`.
QImage picture(QSize points, bool flat) {
  QImage image(points * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  if (!flat) QPainter(&image).fillRect(QRectF(1, 1, 2, 2), Qt::black);
  return image;
}

struct Fault {
  const char* label;
  QImage image;
  QSize size;
  std::string name;
  const char* message;
};

TEST(ScreenshotCheckTest, FaultyPicturesFailTheTest) {
  const Fault faults[] = {
      {"empty", QImage(), QSize(0, 0), "check-empty", "nothing was drawn"},
      {"flat", picture({40, 30}, true), QSize(40, 30), "check-flat", "one flat colour"},
      {"other size", picture({40, 30}, false), QSize(40, 31), "check-size", "the picture 80x62"},
      {"unwritable", picture({40, 30}, false), QSize(40, 30), "no-such-folder/check",
       "was not written"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.label);
    EXPECT_NONFATAL_FAILURE(
        viewtest::saveImage(fault.image, fault.size, fault.name, Appearance::light), fault.message);
  }
}

TEST(ScreenshotCheckTest, AViewThatDrawsNothingFails) {
  QWidget blank;
  blank.setMinimumSize(120, 40);
  EXPECT_NONFATAL_FAILURE(viewtest::saveScreenshot(blank, "check-blank", Appearance::light),
                          "one flat colour");
}

TEST(ScreenshotCheckTest, ADrawnViewIsSavedAtItsSize) {
  QLabel label("Drawn");
  const QImage image = viewtest::saveScreenshot(label, "check-drawn", Appearance::dark);
  EXPECT_EQ(image.devicePixelRatio(), 2);
  const QString path = QStringLiteral(TARNWICK_SCREENSHOT_DIR) + "/check-drawn-dark.png";
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(QImage(path).size(), image.size());
  viewtest::setAppearance(Appearance::light);
}

}  // namespace
}  // namespace tarnwick
