#include "platform/qt/ScreenMapping.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace tarnwick {
namespace {

TEST(ScreenMappingTest, TheSimulatedMainDisplayIsFittedAndCentredInTheRealArea) {
  // A 1440 x 900 display fitted into 1920 x 1040 below a 40-point bar: height decides the factor.
  const ScreenMapping mapping({{0, 0}, {1440, 900}}, QRect(0, 40, 1920, 1040));
  const double factor = 1040.0 / 900.0;
  EXPECT_DOUBLE_EQ(mapping.scale(), factor);
  const double left = (1920 - 1440 * factor) / 2;
  // The bottom-left coordinates turn over: the display's top edge is the area's top edge.
  EXPECT_EQ(mapping.toReal({0, 900}), QPointF(left, 40));
  EXPECT_EQ(mapping.toReal({1440, 0}), QPointF(left + 1440 * factor, 40 + 1040));
  EXPECT_EQ(mapping.toReal({720, 450}), QPointF(960, 560));
  // A rectangle shows corner to corner, scaled as the display is.
  EXPECT_EQ(mapping.toRealRect({{0, 0}, {1440, 900}}), QRectF(left, 40, 1440 * factor, 1040));
}

TEST(ScreenMappingTest, RealPointsMapBackToTheSimulatedPointsShownThere) {
  // The desktop window turns clicks on its picture into the simulated mouse's positions.
  const ScreenMapping mapping({{0, 0}, {1440, 900}}, QRect(0, 40, 1920, 1040));
  for (const Point simulated :
       {Point{0, 900}, Point{1440, 0}, Point{720, 450}, Point{13.5, 877.25}}) {
    const Point back = mapping.toSimulated(mapping.toReal(simulated));
    EXPECT_NEAR(back.x, simulated.x, 1e-9);
    EXPECT_NEAR(back.y, simulated.y, 1e-9);
  }
}

TEST(ScreenMappingTest, PanelsKeepTheirSizeAroundTheirMappedCentre) {
  ScreenMapping mapping({{0, 0}, {1000, 800}}, QRect(0, 0, 500, 400));
  // A 490 x 390 panel centred on the display stays 490 x 390, centred on the area.
  EXPECT_EQ(mapping.panelGeometry({{255, 205}, {490, 390}}), QRect(5, 5, 490, 390));
  // The desktop window puts the display somewhere else: the same panel follows.
  mapping.setReal(QRect(100, 200, 1000, 800));
  EXPECT_DOUBLE_EQ(mapping.scale(), 1);
  EXPECT_EQ(mapping.panelGeometry({{255, 205}, {490, 390}}), QRect(355, 405, 490, 390));
}

TEST(ScreenMappingTest, OnThePrimaryScreenMeansItsAvailableGeometry) {
  const ScreenMapping mapping = ScreenMapping::onPrimaryScreen({{0, 0}, {1440, 900}});
  ASSERT_TRUE(QGuiApplication::primaryScreen());
  EXPECT_EQ(mapping.real(), QGuiApplication::primaryScreen()->availableGeometry());
}

}  // namespace
}  // namespace tarnwick
