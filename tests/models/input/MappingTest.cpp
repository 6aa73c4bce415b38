/*
 * Pins the built-in shortcut mappings and how a Mapping compares and converts to and from JSON.
 * The preset tests hold Mapping::defaults() against a table of plain literals, which fromRow turns
 * into Mapping values. The JSON tests reuse those defaults as sample data for exact text and round
 * trips, then feed in broken text that must end in a JsonError. The equality tests support the
 * others, because an EXPECT_EQ on whole mappings proves no more than operator== compares.
 */
#include "models/input/Mapping.h"

#include "models/configuration/Json.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace tarnwick {
namespace {

// Modifier sets are raw numbers here, so a changed bit value in Modifiers shows up as a failing
// preset instead of changing both sides of the comparison.
struct PresetRow {
  const char* id;
  const char* title;
  std::uint16_t inKey;
  std::int64_t inMods;
  // Signed and wider than inKey, so the -1 marker cannot collide with a 16-bit key code.
  int outKey;  // -1: show desktop
  std::int64_t outMods;
};

// Row order is part of the expectation: rows are compared with the defaults index by index, and
// the last five must be the desktop and editing group.
const PresetRow kPresets[] = {
    {"default.8", "Copy", 8, 1, 8, 8},
    {"default.9", "Paste", 9, 1, 9, 8},
    {"default.7", "Cut", 7, 1, 7, 8},
    {"default.0", "Select all", 0, 1, 0, 8},
    {"default.6", "Undo", 6, 1, 6, 8},
    {"default.1", "Save", 1, 1, 1, 8},
    {"default.3", "Find", 3, 1, 3, 8},
    {"default.31", "Open", 31, 1, 31, 8},
    {"default.17", "New tab", 17, 1, 17, 8},
    {"default.13", "Close tab", 13, 1, 13, 8},
    {"default.35", "Print", 35, 1, 35, 8},
    {"redo", "Redo", 16, 1, 6, 12},
    {"prevword", "Previous word", 123, 1, 123, 2},
    {"nextword", "Next word", 124, 1, 124, 2},
    {"selectprev", "Select previous word", 123, 5, 123, 6},
    {"selectnext", "Select next word", 124, 5, 124, 6},
    {"home", "Start of line", 115, 0, 123, 8},
    {"end", "End of line", 119, 0, 124, 8},
    {"close", "Close window", 118, 2, 13, 8},
    {"showDesktop", "Show desktop", 2, 8, -1, 0},
    {"deletePreviousWord", "Delete previous word", 51, 1, 51, 2},
    {"deleteNextWord", "Delete next word", 117, 1, 117, 2},
    {"copyInsert", "Copy with Insert", 114, 1, 8, 8},
    {"pasteInsert", "Paste with Insert", 114, 4, 9, 8},
};

// Any negative outKey selects the show-desktop output and leaves outMods unread. The "redo" row,
// for instance, becomes key 16 with modifiers 1 as input and key 6 with modifiers 12 as output.
Mapping fromRow(const PresetRow& row) {
  const MappingOutput output = row.outKey < 0
                                   ? MappingOutput::showDesktop()
                                   : MappingOutput(Shortcut{static_cast<std::uint16_t>(row.outKey),
                                                            Modifiers(row.outMods)});
  // The final true is the enabled flag, so a preset that ships disabled fails the comparison.
  return Mapping{row.id, row.title, Shortcut{row.inKey, Modifiers(row.inMods)}, output, true};
}

TEST(MappingPresetsTest, DefaultsAreTheTwentyFourPresetsInOrder) {
  const std::vector<Mapping>& defaults = Mapping::defaults();
  // Has to be fatal: the loop runs to defaults.size() and would read past the end of kPresets if
  // there were more defaults than rows.
  ASSERT_EQ(defaults.size(), std::size(kPresets));
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    SCOPED_TRACE(kPresets[i].id);
    EXPECT_EQ(defaults[i], fromRow(kPresets[i]));
  }
}

TEST(MappingPresetsTest, NoTwoPresetsShareAnIdOrAnInput) {
  std::set<std::string> ids;
  // Inputs count as equal only if key and modifiers both match. The two Insert presets share key
  // 114 and differ by modifiers 1 and 4, so both are accepted.
  std::unordered_set<Shortcut> inputs;
  for (const Mapping& mapping : Mapping::defaults()) {
    // insert().second is false when the value was already in the set, which makes the second
    // holder of a duplicate the one reported.
    EXPECT_TRUE(ids.insert(mapping.id).second) << mapping.id;
    EXPECT_TRUE(inputs.insert(mapping.input).second) << mapping.id;
  }
}

TEST(MappingPresetsTest, DesktopAndEditingAreTheLastFiveDefaults) {
  const std::vector<Mapping>& defaults = Mapping::defaults();
  // Copies the rows from "showDesktop" to "pasteInsert". Adding a default at the end shifts this
  // window, so desktopAndEditing() has to change with it.
  const std::vector<Mapping> tail(defaults.end() - 5, defaults.end());
  EXPECT_EQ(Mapping::desktopAndEditing(), tail);
  EXPECT_EQ(Mapping::desktopAndEditing().front().id, "showDesktop");
}

TEST(MappingJsonTest, OutputIsAStringOnlyForShowDesktop) {
  for (const Mapping& mapping : Mapping::defaults()) {
    SCOPED_TRACE(mapping.id);
    const std::string written = encodeJson(mapping.output);
    if (mapping.id == "showDesktop") {
      EXPECT_EQ(written, R"("showDesktop")");
    } else {
      // The dereference relies on "showDesktop" being the one preset without a shortcut; another
      // preset of that kind would make this pointer null.
      const Shortcut& shortcut = *mapping.output.shortcut();
      EXPECT_EQ(written, R"({"key":)" + std::to_string(shortcut.key) + R"(,"mods":)" +
                             std::to_string(shortcut.mods.rawValue()) + "}");
    }
  }
}

// The comparison is on the exact text, so member order, the absence of spaces and the nested
// key-before-mods order are all fixed by it.
TEST(MappingJsonTest, WritesAFixedMemberOrder) {
  EXPECT_EQ(encodeJson(Mapping::defaults().front()),
            R"({"id":"default.8","title":"Copy","input":{"key":8,"mods":1},)"
            R"("output":{"key":8,"mods":8},"enabled":true})");
}

TEST(MappingJsonTest, EveryPresetRoundTrips) {
  // Taken by value because the flag is changed below and defaults() hands out a const reference.
  for (Mapping mapping : Mapping::defaults()) {
    // "redo" has 4 characters and stays enabled, while "default.8" has 9 and is written as
    // disabled.
    mapping.enabled = mapping.id.size() % 2 == 0;  // both values of the flag
    EXPECT_EQ(decodeJson<Mapping>(encodeJson(mapping)), mapping) << mapping.id;
  }
}

TEST(MappingJsonTest, ReadsMembersInAnyOrder) {
  const Mapping read = decodeJson<Mapping>(
      R"({"enabled": false, "output": "showDesktop", "input": {"mods": 8, "key": 2},
          "title": "T", "id": "x"})");
  // The modifiers value 8 in the text has to read back as Modifiers::command.
  EXPECT_EQ(read,
            (Mapping{"x", "T", {2, Modifiers::command}, MappingOutput::showDesktop(), false}));
}

TEST(MappingJsonTest, StrictReadingFailures) {
  // A valid input member shared by the cases, so that what makes each text fail lies elsewhere.
  // The case with key 70000 spells out its own input because that number exceeds 65535, the
  // largest 16-bit key.
  const char* kInput = R"("input": {"key": 8, "mods": 1})";
  const std::string cases[] = {
      // Output strings other than exactly "showDesktop".
      std::string(R"({"id": "a", "title": "t", )") + kInput +
          R"(, "output": "ShowDesktop", "enabled": true})",
      std::string(R"({"id": "a", "title": "t", )") + kInput +
          R"(, "output": "copy", "enabled": true})",
      std::string(R"({"id": "a", "title": "t", )") + kInput +
          R"(, "output": {"key": 8}, "enabled": true})",
      std::string(R"({"id": "a", "title": "t", )") + kInput + R"(, "output": 8, "enabled": true})",
      std::string(R"({"id": "a", "title": "t", )") + kInput +
          R"(, "output": null, "enabled": true})",
      // Each member missing, null or mistyped.
      std::string(R"({"title": "t", )") + kInput + R"(, "output": "showDesktop", "enabled": true})",
      std::string(R"({"id": 5, "title": "t", )") + kInput +
          R"(, "output": "showDesktop", "enabled": true})",
      std::string(R"({"id": "a", )") + kInput + R"(, "output": "showDesktop", "enabled": true})",
      std::string(R"({"id": "a", "title": null, )") + kInput +
          R"(, "output": "showDesktop", "enabled": true})",
      R"({"id": "a", "title": "t", "output": "showDesktop", "enabled": true})",
      R"({"id": "a", "title": "t", "input": {"key": 70000, "mods": 1}, "output": "showDesktop", "enabled": true})",
      std::string(R"({"id": "a", "title": "t", )") + kInput + R"(, "enabled": true})",
      std::string(R"({"id": "a", "title": "t", )") + kInput + R"(, "output": "showDesktop"})",
      std::string(R"({"id": "a", "title": "t", )") + kInput +
          R"(, "output": "showDesktop", "enabled": null})",
      std::string(R"({"id": "a", "title": "t", )") + kInput +
          R"(, "output": "showDesktop", "enabled": 1})",
      "[]",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(decodeJson<Mapping>(text), JsonError);
  }
}

TEST(MappingJsonTest, ErrorNamesTheFailingMember) {
  try {
    decodeJson<Mapping>(
        R"({"id": "a", "title": "t", "input": {"key": 8, "mods": 1}, "output": {"key": 8}, "enabled": true})");
    // Reached only if decoding succeeded; FAIL then leaves the test.
    FAIL() << "expected a JsonError";
  } catch (const JsonError& error) {
    // The path joins the outer and inner member names with a dot, so it points at the absent
    // "mods" inside "output" and not just at "output".
    EXPECT_EQ(error.path(), "output.mods");
  }
}

TEST(MappingEqualityTest, ComparesAllFiveFields) {
  const Mapping base = Mapping::defaults().front();
  // Each step starts again from base and alters one field. Without the reset, an earlier
  // difference would hide a field that operator== ignores.
  Mapping other = base;
  other.enabled = false;
  EXPECT_NE(base, other);
  other = base;
  other.title = "Copy!";
  EXPECT_NE(base, other);
  other = base;
  other.id = "x";
  EXPECT_NE(base, other);
  other = base;
  other.input.mods = Modifiers(3);
  EXPECT_NE(base, other);
  other = base;
  other.output = MappingOutput::showDesktop();
  EXPECT_NE(base, other);
}

TEST(MappingOutputTest, EqualityByCaseAndShortcut) {
  EXPECT_EQ(MappingOutput::showDesktop(), MappingOutput::showDesktop());
  // A default-constructed Shortcut still counts as a shortcut output and must not be confused with
  // show desktop.
  EXPECT_NE(MappingOutput(Shortcut{}), MappingOutput::showDesktop());
  EXPECT_EQ(MappingOutput(Shortcut{8, Modifiers(8)}), MappingOutput(Shortcut{8, Modifiers(8)}));
  EXPECT_NE(MappingOutput(Shortcut{8, Modifiers(8)}), MappingOutput(Shortcut{8, Modifiers(9)}));
  // A null pointer is how callers tell show desktop from a key output.
  EXPECT_EQ(MappingOutput::showDesktop().shortcut(), nullptr);
  ASSERT_NE(MappingOutput(Shortcut{8, Modifiers(8)}).shortcut(), nullptr);
}

}  // namespace
}  // namespace tarnwick
