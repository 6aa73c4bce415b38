/*
 * Checks the rules behind the mouse page without building a widget: tab titles, changes to the
 * stored record, limits of the stepper and slider, which rows show, and the status line. The same
 * is done for the wheel test pad, where receivedDeltas picks numbers out of a scroll event and
 * wheelReadout turns such numbers into text. Every check passes plain values to free functions, so
 * no order of calls matters between tests.
 */
#include "views/pages/MouseSettingsModel.h"

#include <gtest/gtest.h>

#include "views/pages/WheelTestPadModel.h"

namespace tarnwick {
namespace {

TEST(MouseSettingsModelTest, TabsAreBuiltFromTheirTitlesOnly) {
  EXPECT_EQ(allCases<MouseTab>(),
            (std::array<MouseTab, 3>{MouseTab::wheel, MouseTab::pointer, MouseTab::buttons}));
  EXPECT_EQ(rawValue(MouseTab::wheel), "Scrolling");
  EXPECT_EQ(fromRawValue<MouseTab>("Buttons"), MouseTab::buttons);
  // The raw value is the title, so the enumerator's own name finds no tab.
  EXPECT_EQ(fromRawValue<MouseTab>("wheel"), std::nullopt);
}

TEST(MouseSettingsModelTest, FirstChangeStoresTheWholeRecord) {
  // The input has no mouse settings set, so the change is applied to default options and the full
  // result is stored.
  const Configuration changed = changingMouse(
      Configuration{}, [](MouseOptions& options) { options.controlZoom = true; });
  MouseOptions expected;
  expected.controlZoom = true;
  EXPECT_EQ(changed.mouseSettings, expected);
}

TEST(MouseSettingsModelTest, StepperStopsAtOneAndTwelve) {
  struct Case {
    std::int64_t lines;
    int direction;
    std::int64_t result;
  };
  // The limit applies after the step: 40 - 1 = 39 comes down to 12, and 0 + 1 = 1 is already in
  // range.
  const Case cases[] = {{3, 1, 4}, {3, -1, 2}, {1, -1, 1}, {12, 1, 12}, {40, -1, 12}, {0, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(steppedLines(c.lines, c.direction), c.result) << c.lines;
}

TEST(MouseSettingsModelTest, SliderTakesMultiplesOfAQuarterFromAQuarterToThree) {
  EXPECT_EQ(speedAtPosition(0), 0.25);
  EXPECT_EQ(speedAtPosition(kSpeedPositions), 3.0);
  // Position 3 stands for 0.25 + 3 * 0.25 = 1.0.
  EXPECT_EQ(speedAtPosition(3), 1.0);
  EXPECT_EQ(speedAtPosition(99), 3.0);
  EXPECT_EQ(speedPosition(1.0), 3);
  // (1.1 - 0.25) / 0.25 is 3.4, and the nearest position is 3.
  EXPECT_EQ(speedPosition(1.1), 3);
  EXPECT_EQ(speedPosition(0.0), 0);
  EXPECT_EQ(speedPosition(7.0), kSpeedPositions);
  // Quarters are exact in binary, so the round trip can be compared without a tolerance.
  for (int position = 0; position <= kSpeedPositions; ++position) {
    EXPECT_EQ(speedPosition(speedAtPosition(position)), position);
  }
}

TEST(MouseSettingsModelTest, RowsFollowTheirSwitches) {
  MouseOptions options;
  // Default options have fixed steps on, system pointer tracking and the mouse switched off.
  MouseRows rows = mouseRows(options);
  EXPECT_TRUE(rows.lines);
  EXPECT_FALSE(rows.trackingSpeed);
  EXPECT_TRUE(rows.offHint);
  options.fixedSteps = false;
  options.pointerMode = PointerMode::linear;
  options.enabled = true;
  rows = mouseRows(options);
  EXPECT_FALSE(rows.lines);
  EXPECT_TRUE(rows.trackingSpeed);
  EXPECT_FALSE(rows.offHint);

  MouseButtonBinding binding;
  EXPECT_FALSE(showsCustomShortcut(binding));
  binding.action = MouseButtonAction::custom;
  EXPECT_TRUE(showsCustomShortcut(binding));
  EXPECT_EQ(customShortcutTitle("Middle button"), "Middle button shortcut");
}

TEST(MouseSettingsModelTest, PointerStatusPrefersTheTunersReport) {
  const auto line = pointerStatusLine(std::string("Tuned 2 mice."), PointerMode::system);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "Tuned 2 mice.");
  EXPECT_TRUE(line->withSymbol);

  const auto hint = pointerStatusLine(std::nullopt, PointerMode::accelerated);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->text,
            "Pointer tuning takes effect when Mouse is enabled and the input engine is running.");
  EXPECT_FALSE(hint->withSymbol);

  // With system tracking and no report there is nothing to say, so no line comes back at all.
  EXPECT_EQ(pointerStatusLine(std::nullopt, PointerMode::system), std::nullopt);
}

TEST(WheelTestPadModelTest, ReadoutSignsEveryValueAndNamesTheUnit) {
  EXPECT_EQ(wheelReadout({3, 0, false}), "Y +3.0   X +0.0 lines");
  // Negative zero reads as plus, and -2.25 lies exactly between two tenths and goes to the even
  // one, -2.2.
  EXPECT_EQ(wheelReadout({-0.0, -2.25, true}), "Y +0.0   X -2.2 pt");
  EXPECT_EQ(wheelReadout({-12.5, 1, false}), "Y -12.5   X +1.0 lines");
}

TEST(WheelTestPadModelTest, DeltasAreLinesForAWheelAndPointsForPreciseScrolling) {
  Event wheel(EventType::scrollWheel);
  wheel.setIntegerField(EventField::scrollDeltaAxis1, -3);
  wheel.setDoubleField(EventField::scrollFixedPtDeltaAxis1, -3);
  // The point delta differs from the line deltas on purpose: a result of -30 would show that the
  // wrong field was read.
  wheel.setIntegerField(EventField::scrollPointDeltaAxis1, -30);
  wheel.setIntegerField(EventField::scrollDeltaAxis2, 1);
  WheelDeltas deltas = receivedDeltas(wheel);
  EXPECT_EQ(deltas.vertical, -3);
  EXPECT_EQ(deltas.horizontal, 1) << "the line count when there is no fine delta";
  EXPECT_FALSE(deltas.precise);

  Event trackpad(EventType::scrollWheel);
  // This field makes the event precise, so 14 points win over the fine line delta of 1.4.
  trackpad.setIntegerField(EventField::scrollIsContinuous, 1);
  trackpad.setIntegerField(EventField::scrollPointDeltaAxis1, 14);
  trackpad.setDoubleField(EventField::scrollFixedPtDeltaAxis1, 1.4);
  deltas = receivedDeltas(trackpad);
  EXPECT_EQ(deltas.vertical, 14);
  EXPECT_EQ(deltas.horizontal, 0);
  EXPECT_TRUE(deltas.precise);
}

}  // namespace
}  // namespace tarnwick
