/*
 * Checks the stored form of the pointer journal, a map from device id to property name to the
 * change made there. Encoding and decoding must be exact inverses, and decoding is strict: text
 * that departs from the form yields no journal at all, never a part of one.
 */
#include "services/pointer/PointerJournal.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"
#include "support/PointerChanges.h"

namespace tarnwick {
namespace {

using test_support::bytes;
using test_support::change;

TEST(PointerJournalTest, RoundTripsWithAndWithoutPendingWrites) {
  // The third argument of `change` is the pending value, and a pending 0 must stay distinct from
  // none. The 64-bit extremes would lose digits if a number passed through a double on the way.
  const PointerJournal journal{
      {"4294969800",
       {{"HIDMouseAcceleration", change(65536, 98304)},
        {"HIDUseLinearScalingMouseAcceleration", change(0, 1, 0)}}},
      {"17", {{"HIDMouseAcceleration", change(INT64_MIN, INT64_MAX, -1)}}},
  };
  const auto data = encodePointerJournal(journal);
  ASSERT_TRUE(data);
  EXPECT_EQ(decodePointerJournal(*data), journal);
}

// Compares the exact bytes, which pins the member order and the absence of spaces.
TEST(PointerJournalTest, StoredFormNamesDevicesThenPropertiesAndOmitsAbsentPendingWrites) {
  const PointerJournal journal{{"42", {{"HIDMouseAcceleration", change(65536, 98304)}}}};
  const auto data = encodePointerJournal(journal).value();
  EXPECT_EQ(std::string(data.begin(), data.end()),
            R"({"42":{"HIDMouseAcceleration":{"original":65536,"applied":98304}}})");
}

TEST(PointerJournalTest, ReadsMembersInAnyOrderAndNullPendingAsAbsent) {
  const auto journal = decodePointerJournal(bytes(
      R"({"42": {"HIDMouseAcceleration": {"pendingFrom": null, "applied": 98304, "original": 65536}}})"));
  ASSERT_TRUE(journal);
  const PointerChange expected = change(65536, 98304);
  EXPECT_EQ(journal->at("42").at("HIDMouseAcceleration"), expected);
  EXPECT_EQ(decodePointerJournal(bytes("{}")), PointerJournal{});
}

TEST(PointerJournalTest, AnythingElseDoesNotDecode) {
  // Numbers must be written as integers that fit 64 bits signed: 65536.0 is refused for its form,
  // and 9223372036854775808 because it is one above the largest value.
  const char* cases[] = {
      "",
      "not json",
      "[]",
      R"({"42": []})",
      R"({"42": {"HIDMouseAcceleration": 65536}})",
      R"({"42": {"HIDMouseAcceleration": {"applied": 98304}}})",
      R"({"42": {"HIDMouseAcceleration": {"original": 65536}}})",
      R"({"42": {"HIDMouseAcceleration": {"original": null, "applied": 98304}}})",
      R"({"42": {"HIDMouseAcceleration": {"original": "65536", "applied": 98304}}})",
      R"({"42": {"HIDMouseAcceleration": {"original": 65536.0, "applied": 98304}}})",
      R"({"42": {"HIDMouseAcceleration": {"original": true, "applied": 98304}}})",
      R"({"42": {"HIDMouseAcceleration": {"original": 9223372036854775808, "applied": 1}}})",
      R"({"42": {"HIDMouseAcceleration": {"original": 1, "applied": 2, "pendingFrom": "1"}}})",
      R"({"42": {"HIDMouseAcceleration": {"original": 1, "applied": 2}}} trailing)",
  };
  for (const char* text : cases) EXPECT_FALSE(decodePointerJournal(bytes(text))) << text;
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one.
  EXPECT_FALSE(decodePointerJournal(Data{'{', '"', 0xC3, 0x28, '"', ':', '{', '}', '}'}))
      << "invalid UTF-8";
}

}  // namespace
}  // namespace tarnwick
