/*
 * Pins down the stored JSON of SwitcherOptions and the equality of options and commands. The
 * encoding tests compare exact text, then decode it again, so member order, spelling and the
 * omission of unset switches are all part of the contract. An optional switch has two sides: the
 * stored member, which may be absent, and the answer derived from it by showsFullSizePreview(),
 * autoSize() or remembersPreviews(). Reading is strict and reports bad input by throwing
 * JsonError.
 */
#include "models/switcher/SwitcherOptions.h"

#include <gtest/gtest.h>

#include "models/configuration/Json.h"

namespace tarnwick {
namespace {

// Compared character by character with the encoder's output, so spaces or a changed member order
// would fail the test. It also serves as decoder input.
constexpr const char* kSwitcherOptionsDefaultJson =
    R"({"style":"Thumbnails","scope":"All apps","includeHidden":true,"switchOnRelease":true,)"
    R"("windowActions":true})";

TEST(SwitcherOptionsJsonTest, DefaultsWriteOnlyTheFiveRequiredMembers) {
  EXPECT_EQ(encodeJson(SwitcherOptions{}), kSwitcherOptionsDefaultJson);
  EXPECT_EQ(decodeJson<SwitcherOptions>(kSwitcherOptionsDefaultJson), SwitcherOptions{});
}

TEST(SwitcherOptionsJsonTest, OptionalSwitchesRoundTripAndDeriveTheirValues) {
  SwitcherOptions options;
  options.style = SwitcherStyle::list;
  options.scope = WindowScope::display;
  options.fullSizePreviewEnabled = false;
  options.autoSizeEnabled = false;
  options.rememberWindowPreviews = false;
  const std::string text = encodeJson(options);
  // The three switches appear after the five required members once they hold a value, even though
  // that value is false.
  EXPECT_EQ(text, R"({"style":"Compact list","scope":"Current display","includeHidden":true,)"
                  R"("switchOnRelease":true,"windowActions":true,"fullSizePreviewEnabled":false,)"
                  R"("autoSizeEnabled":false,"rememberWindowPreviews":false})");
  const SwitcherOptions read = decodeJson<SwitcherOptions>(text);
  EXPECT_EQ(read, options);
  EXPECT_FALSE(read.showsFullSizePreview());
  EXPECT_FALSE(read.autoSize());
  EXPECT_FALSE(read.remembersPreviews());
  // Absent switches count as on.
  const SwitcherOptions absent = decodeJson<SwitcherOptions>(kSwitcherOptionsDefaultJson);
  EXPECT_TRUE(absent.showsFullSizePreview());
  EXPECT_TRUE(absent.autoSize());
  EXPECT_TRUE(absent.remembersPreviews());
}

TEST(SwitcherOptionsJsonTest, NullOptionalSwitchReadsAsAbsent) {
  const std::string text =
      std::string(kSwitcherOptionsDefaultJson).insert(1, R"("autoSizeEnabled":null,)");
  EXPECT_EQ(decodeJson<SwitcherOptions>(text), SwitcherOptions{});
}

TEST(SwitcherOptionsJsonTest, StrictReadingFailures) {
  // In order: a required member missing, a style in the wrong case, an unknown scope, null for a
  // required member, and a number where an optional switch needs a boolean.
  const char* cases[] = {
      R"({"style":"Thumbnails","scope":"All apps","includeHidden":true,"switchOnRelease":true})",
      R"({"style":"thumbnails","scope":"All apps","includeHidden":true,"switchOnRelease":true,"windowActions":true})",
      R"({"style":"Thumbnails","scope":"all","includeHidden":true,"switchOnRelease":true,"windowActions":true})",
      R"({"style":"Thumbnails","scope":"All apps","includeHidden":null,"switchOnRelease":true,"windowActions":true})",
      R"({"style":"Thumbnails","scope":"All apps","includeHidden":true,"switchOnRelease":true,"windowActions":true,"autoSizeEnabled":1})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(decodeJson<SwitcherOptions>(text), JsonError);
  }
}

TEST(SwitcherOptionsEqualityTest, AbsentIsNotEqualToStoredTrue) {
  SwitcherOptions stored;
  // Storing true changes the object but not its behaviour: the two differ under ==, while
  // autoSize() answers the same for both.
  stored.autoSizeEnabled = true;
  EXPECT_NE(stored, SwitcherOptions{});
  EXPECT_EQ(stored.autoSize(), SwitcherOptions{}.autoSize());
}

TEST(SwitcherCommandTest, Equality) {
  EXPECT_EQ(SwitcherCommand::type("a"), SwitcherCommand::type("a"));
  EXPECT_NE(SwitcherCommand::type("a"), SwitcherCommand::type("A"));
  EXPECT_NE(SwitcherCommand::type("a"), SwitcherCommand::consume());
  EXPECT_NE(SwitcherCommand::type(""), SwitcherCommand::consume());
  EXPECT_EQ(SwitcherCommand::next(), SwitcherCommand::next());
  EXPECT_NE(SwitcherCommand::up(), SwitcherCommand::down());
}

}  // namespace
}  // namespace tarnwick
