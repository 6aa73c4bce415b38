/*
 * Pins the stored form of the mouse options and the texts of their enums. One JSON string of the
 * defaults serves both as the expected output and as the base of the failing inputs, so changing a
 * default or a member's name means changing that string too. Numbers pass through JSON without
 * being limited, while missing or mistyped members and unknown enum texts throw.
 */
#include "models/pointer/MouseOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/configuration/Json.h"

namespace tarnwick {
namespace {

constexpr const char* kDefaultJson =
    R"({"enabled":false,"vertical":"Windows","horizontal":"System","fixedSteps":true,"lines":3,)"
    R"("controlZoom":false,"pointerMode":"System","trackingSpeed":1,)"
    R"("middle":{"action":"System default","custom":{"key":8,"mods":8}},)"
    R"("fourth":{"action":"Back","custom":{"key":8,"mods":8}},)"
    R"("fifth":{"action":"Forward","custom":{"key":8,"mods":8}}})";

TEST(MouseEnumsTest, RawValuesAreExactAndInOrder) {
  // The stored text is Windows, not the enumerator's name, and matching is case-sensitive.
  EXPECT_EQ(rawValue(WheelDirection::classic), "Windows");
  EXPECT_EQ(fromRawValue<WheelDirection>("Windows"), WheelDirection::classic);
  EXPECT_EQ(fromRawValue<WheelDirection>("classic"), std::nullopt);
  EXPECT_EQ(fromRawValue<WheelDirection>("windows"), std::nullopt);
  EXPECT_EQ(rawValue(MouseButtonAction::ignore), "Do nothing");
  EXPECT_EQ(fromRawValue<MouseButtonAction>("Custom shortcut"), MouseButtonAction::custom);
  const auto actions = allCases<MouseButtonAction>();
  ASSERT_EQ(actions.size(), 7u);
  EXPECT_EQ(actions.front(), MouseButtonAction::system);
  EXPECT_EQ(actions.back(), MouseButtonAction::ignore);
  EXPECT_EQ(allCases<PointerMode>()[2], PointerMode::accelerated);
}

TEST(MouseOptionsJsonTest, DefaultsAreWrittenInFieldOrder) {
  EXPECT_EQ(encodeJson(MouseOptions{}), kDefaultJson);
  EXPECT_EQ(decodeJson<MouseOptions>(kDefaultJson), MouseOptions{});
}

TEST(MouseOptionsJsonTest, ValuesRoundTripUnlimited) {
  MouseOptions options;
  options.enabled = true;
  options.vertical = WheelDirection::natural;
  options.lines = 40;
  options.trackingSpeed = 0.35;
  options.pointerMode = PointerMode::linear;
  options.middle = {MouseButtonAction::custom, Shortcut{17, Modifiers(9)}};
  options.fifth.action = MouseButtonAction::ignore;
  EXPECT_EQ(decodeJson<MouseOptions>(encodeJson(options)), options);
  options.lines = 0;
  options.trackingSpeed = -3;
  EXPECT_EQ(decodeJson<MouseOptions>(encodeJson(options)), options);
  // The smallest possible line count, then a speed near 2^64. That is too large for a signed
  // 64-bit integer, so the speed has to be read as floating point.
  options.lines = std::numeric_limits<std::int64_t>::min();
  options.trackingSpeed = 1.8446744073709552e19;  // read from a stored record
  EXPECT_EQ(decodeJson<MouseOptions>(encodeJson(options)), options);
}

TEST(MouseOptionsJsonTest, NonFiniteSpeedIsWrittenAsTheDefault) {
  MouseOptions options;
  options.trackingSpeed = std::nan("");
  // JSON has no NaN. Only the speed is checked, since NaN equals nothing, itself included, and a
  // comparison with options would fail.
  EXPECT_EQ(decodeJson<MouseOptions>(encodeJson(options)).trackingSpeed, 1.0);
}

TEST(MouseOptionsJsonTest, StrictReadingFailures) {
  const std::string base = kDefaultJson;
  // Replaces the first match in a copy of the defaults. The searched text must occur there:
  // otherwise find returns npos and replace throws std::out_of_range before any case is tried.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = base;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The last case matches inside middle, the first button written, and drops its mods, so an error
  // in a nested shortcut has to surface as well.
  const std::string cases[] = {
      replaced(R"("trackingSpeed":1,)", ""),
      replaced(R"("trackingSpeed":1)", R"("trackingSpeed":null)"),
      replaced(R"("trackingSpeed":1)", R"("trackingSpeed":"1")"),
      replaced(R"("vertical":"Windows")", R"("vertical":"classic")"),
      replaced(R"("lines":3)", R"("lines":3.5)"),
      replaced(R"("enabled":false)", R"("enabled":0)"),
      replaced(R"("action":"Back")", R"("action":"back")"),
      replaced(R"("action":"Back",)", ""),
      replaced(R"("fourth":{"action":"Back","custom":{"key":8,"mods":8}},)", ""),
      replaced(R"("custom":{"key":8,"mods":8}})", R"("custom":{"key":8}})"),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(decodeJson<MouseOptions>(text), JsonError);
  }
}

TEST(MouseOptionsEqualityTest, CustomShortcutCountsForEveryAction) {
  MouseOptions a;
  MouseOptions b;
  b.fourth.custom = Shortcut{9, Modifiers::command};  // action is Back, not custom
  EXPECT_NE(a, b);
  // Makes the two equal again, so that the speed alone causes the next difference, which is
  // compared without tolerance.
  b = a;
  b.trackingSpeed = 1.0000001;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tarnwick
