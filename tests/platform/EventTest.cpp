/*
 * Checks Event as a plain value: a type, flags and a timestamp together with a bounded table of
 * numbered fields. Setters add a field or overwrite it, and getters convert between integer and
 * double whichever way the value was stored. Copies share nothing, and comparison looks at which
 * fields hold which values, not at the order they were set.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace tarnwick {
namespace {

static_assert(std::is_trivially_copyable_v<Point>);
static_assert(sizeof(Event) <= 512, "events are copied on the hot path");

TEST(EventTest, UnsetFieldsReadAsZero) {
  Event event(EventType::keyDown);
  EXPECT_EQ(event.integerField(EventField::keyboardKeycode), 0);
  EXPECT_EQ(event.doubleField(EventField::scrollFixedPtDeltaAxis1), 0.0);
  // Reading an unset field gives zero without creating it, so hasField() is what tells an unset
  // field from a stored zero.
  EXPECT_FALSE(event.hasField(EventField::keyboardKeycode));
}

TEST(EventTest, FieldsKeepTheirValueAndConvertBetweenIntegerAndDouble) {
  Event event(EventType::scrollWheel);
  event.setIntegerField(EventField::scrollDeltaAxis1, -3);
  event.setDoubleField(EventField::scrollFixedPtDeltaAxis1, -2.75);
  event.setIntegerField(EventField::sourceUserData, INT64_MIN);
  EXPECT_EQ(event.integerField(EventField::scrollDeltaAxis1), -3);
  EXPECT_EQ(event.doubleField(EventField::scrollDeltaAxis1), -3.0);
  EXPECT_EQ(event.doubleField(EventField::scrollFixedPtDeltaAxis1), -2.75);
  // Conversion to integer cuts toward zero: -2.75 reads as -2, not -3.
  EXPECT_EQ(event.integerField(EventField::scrollFixedPtDeltaAxis1), -2);
  EXPECT_EQ(event.integerField(EventField::sourceUserData), INT64_MIN);

  event.setIntegerField(EventField::scrollDeltaAxis1, 7);  // overwrite, not a second slot
  EXPECT_EQ(event.integerField(EventField::scrollDeltaAxis1), 7);
}

// Casting an out-of-range double or a NaN to an integer is undefined in C++, so the getter has to
// clamp to the 64-bit limits and turn NaN into 0.
TEST(EventTest, HugeDoubleSaturatesWhenReadAsInteger) {
  Event event;
  event.setDoubleField(1, 1e300);
  event.setDoubleField(2, -1e300);
  event.setDoubleField(3, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(event.integerField(1), INT64_MAX);
  EXPECT_EQ(event.integerField(2), INT64_MIN);
  EXPECT_EQ(event.integerField(3), 0);
}

TEST(EventTest, FullFieldTableRefusesNewFieldsButStillUpdatesExistingOnes) {
  Event event;
  for (std::uint32_t field = 0; field < Event::kMaxFields; ++field) {
    ASSERT_TRUE(event.setIntegerField(field, field));
  }
  // Fields 0 to kMaxFields - 1 now fill the table. A new number is refused with false and leaves
  // no trace, while field 3 can still be changed.
  EXPECT_FALSE(event.setIntegerField(500, 1));
  EXPECT_FALSE(event.hasField(500));
  EXPECT_TRUE(event.setIntegerField(3, 33));
  EXPECT_EQ(event.integerField(3), 33);
}

TEST(EventTest, CopiesAreIndependentAndEqualityIgnoresFieldOrder) {
  Event a(EventType::keyUp);
  a.setFlags(0x100000);
  a.setTimestamp(42);
  a.setIntegerField(EventField::keyboardKeycode, 8);
  a.setIntegerField(EventField::sourceUserData, 9);

  Event b(EventType::keyUp);
  b.setFlags(0x100000);
  b.setTimestamp(42);
  b.setIntegerField(EventField::sourceUserData, 9);
  b.setIntegerField(EventField::keyboardKeycode, 8);
  EXPECT_EQ(a, b);

  Event copy = a;
  copy.setIntegerField(EventField::keyboardKeycode, 9);
  EXPECT_EQ(a.integerField(EventField::keyboardKeycode), 8);
  EXPECT_NE(a, copy);
}

}  // namespace
}  // namespace tarnwick
