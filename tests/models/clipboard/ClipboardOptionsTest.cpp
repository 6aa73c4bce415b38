/*
 * Checks how the clipboard options are read, written and applied. The JSON tests cover defaults,
 * the round trip, the older "shortcut" member and refused types; the last test covers
 * opensHistory, which decides from the enabled flag, an optional custom shortcut and the keycaps
 * whether a key press opens the history.
 */
#include "models/clipboard/ClipboardItem.h"

#include <gtest/gtest.h>

#include "models/configuration/Json.h"

namespace tarnwick {
namespace {

// 12 is shift 4 plus command 8. This is the built-in shortcut: it opens the history when no custom
// one is set, except on Windows keycaps.
const Shortcut kShiftCommandC{8, Modifiers(12)};
const Shortcut kCommandV{9, Modifiers::command};
// 3 is control 1 plus option 2.
const Shortcut kControlOptionV{9, Modifiers(3)};

TEST(ClipboardOptionsJsonTest, EmptyObjectReadsAsDefaults) {
  const ClipboardOptions options = decodeJson<ClipboardOptions>("{}");
  EXPECT_EQ(options, ClipboardOptions{});
  // The two members without a value, pastesOnSelection and customShortcut, are left out of the
  // text instead of being written as null.
  EXPECT_EQ(encodeJson(options), R"({"enabled":false,"limit":100,"excludedApps":[]})");
}

TEST(ClipboardOptionsJsonTest, NullMembersReadAsDefaults) {
  const ClipboardOptions options = decodeJson<ClipboardOptions>(
      R"({"enabled":null,"limit":null,"pastesOnSelection":null,"customShortcut":null,"excludedApps":null})");
  EXPECT_EQ(options, ClipboardOptions{});
  // An unset choice reads as false through the accessor, while the field itself stays unset.
  EXPECT_FALSE(options.pasteOnSelection());
}

TEST(ClipboardOptionsJsonTest, FullRecordRoundTrips) {
  ClipboardOptions options;
  options.enabled = true;
  options.limit = 5000;
  options.pastesOnSelection = false;
  options.customShortcut = kControlOptionV;
  // Deliberately not in alphabetical order: the list must be written and read back as it stands.
  options.excludedApps = {"b.app", "a.app"};
  const std::string text = encodeJson(options);
  EXPECT_EQ(text, R"({"enabled":true,"limit":5000,"pastesOnSelection":false,)"
                  R"("customShortcut":{"key":9,"mods":3},"excludedApps":["b.app","a.app"]})");
  EXPECT_EQ(decodeJson<ClipboardOptions>(text), options);
}

TEST(ClipboardOptionsJsonTest, LegacyShortcutMember) {
  struct Case {
    const char* text;
    std::optional<Shortcut> custom;
  };
  // The first row gives the legacy member the built-in shortcut, which reads as no custom shortcut
  // at all. The last row gives the same keys under the new name, and there they are kept as a
  // custom choice. A null customShortcut counts as absent, so the legacy member is still read.
  const Case cases[] = {
      {R"({"shortcut":{"key":8,"mods":12}})", std::nullopt},
      {R"({"shortcut":{"key":9,"mods":3}})", kControlOptionV},
      {R"({"shortcut":{"key":8,"mods":8}})", Shortcut{8, Modifiers::command}},
      {R"({"customShortcut":null,"shortcut":{"key":9,"mods":3}})", kControlOptionV},
      // A present customShortcut wins, and the legacy member is then not read at all.
      {R"({"customShortcut":{"key":9,"mods":8},"shortcut":{"key":9,"mods":3}})", kCommandV},
      {R"({"customShortcut":{"key":9,"mods":8},"shortcut":"junk"})", kCommandV},
      {R"({"customShortcut":{"key":8,"mods":12}})", kShiftCommandC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ClipboardOptions options = decodeJson<ClipboardOptions>(c.text);
    EXPECT_EQ(options.customShortcut, c.custom);
    // The old member is only read; writing the options again moves its value to customShortcut or
    // drops it.
    EXPECT_EQ(encodeJson(options).find("\"shortcut\""), std::string::npos);
  }
}

TEST(ClipboardOptionsJsonTest, WrongTypesFail) {
  const char* cases[] = {
      R"({"enabled":"yes"})",
      R"({"limit":1.5})",
      R"({"limit":true})",
      R"({"pastesOnSelection":1})",
      R"({"customShortcut":{"key":9}})",
      R"({"shortcut":{"key":70000,"mods":0}})",
      R"({"shortcut":"junk"})",
      R"({"excludedApps":"a.app"})",
      R"({"excludedApps":[1]})",
      R"([])",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // A wrong type in an optional member is an error and does not fall back to the default.
    EXPECT_THROW(decodeJson<ClipboardOptions>(text), JsonError);
  }
  // Unknown members are ignored, and reading does not check the range of the limit, so -1 is
  // accepted.
  EXPECT_NO_THROW(decodeJson<ClipboardOptions>(R"({"other": [1, {}], "limit": -1})"));
}

TEST(ClipboardOptionsTest, OpensHistory) {
  struct Case {
    const char* name;
    bool enabled;
    std::optional<Shortcut> custom;
    Shortcut pressed;
    KeyboardKeycaps keycaps;
    bool opens;
  };
  using KC = KeyboardKeycaps;
  // Without a custom shortcut, Windows keycaps use command+V in place of the built-in shortcut,
  // and that press opens the history even when the feature is disabled. A custom shortcut replaces
  // both and works only when enabled. Presses are compared exactly: 12 | 16 is 28, which is not
  // 12, so an extra bit prevents the match.
  const Case cases[] = {
      {"enabled default mac", true, std::nullopt, kShiftCommandC, KC::mac, true},
      {"enabled default shared", true, std::nullopt, kShiftCommandC, KC::shared, true},
      {"enabled mac default on windows", true, std::nullopt, kShiftCommandC, KC::windows, false},
      {"enabled win+v on windows", true, std::nullopt, kCommandV, KC::windows, true},
      {"enabled cmd+v on mac", true, std::nullopt, kCommandV, KC::mac, false},
      {"disabled win+v on windows", false, std::nullopt, kCommandV, KC::windows, true},
      {"disabled cmd+v on shared", false, std::nullopt, kCommandV, KC::shared, false},
      {"disabled win+shift+v on windows",
       false,
       std::nullopt,
       {9, Modifiers(12)},
       KC::windows,
       false},
      {"disabled default on mac", false, std::nullopt, kShiftCommandC, KC::mac, false},
      {"disabled custom win+v", false, kControlOptionV, kCommandV, KC::windows, false},
      {"disabled custom itself", false, kControlOptionV, kControlOptionV, KC::mac, false},
      {"enabled custom on mac", true, kControlOptionV, kControlOptionV, KC::mac, true},
      {"enabled custom on windows", true, kControlOptionV, kControlOptionV, KC::windows, true},
      {"enabled custom hides default", true, kControlOptionV, kShiftCommandC, KC::mac, false},
      {"enabled custom hides win+v", true, kControlOptionV, kCommandV, KC::windows, false},
      {"extra modifier bit", true, std::nullopt, {8, Modifiers(12 | 16)}, KC::mac, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh options for each row, so no custom shortcut carries over from the row before.
    ClipboardOptions options;
    options.enabled = c.enabled;
    options.customShortcut = c.custom;
    EXPECT_EQ(options.opensHistory(c.pressed, c.keycaps), c.opens);
  }
}

}  // namespace
}  // namespace tarnwick
