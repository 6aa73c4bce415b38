/*
 * Checks the kit's functions that work without a widget: the symbol and tint of each section, the
 * labels of a shortcut with their joined text, and the placing of caps on lines. Labels from
 * chordLabels go on into joinedChordLabels, while chordCapPlaces takes bare widths and so needs no
 * font. Each test is a table of cases run through one loop, with a trace naming the failing row.
 */
#include <gtest/gtest.h>

#include "views/kit/ChordViewModel.h"
#include "views/kit/SectionStyleModel.h"
#include "views/kit/SymbolTable.h"

namespace tarnwick {
namespace {

TEST(SectionStyleModelTest, EverySectionHasItsSymbolAndTint) {
  struct Case {
    Section section;
    const char* symbol;
    FeatureTint tint;
  };
  const Case cases[] = {
      {Section::overview, "square.grid.2x2", FeatureTint::accent},
      {Section::mappings, "keyboard", FeatureTint::accent},
      {Section::mouse, "computermouse", FeatureTint::blue},
      {Section::switcher, "macwindow.on.rectangle", FeatureTint::indigo},
      {Section::snapping, "rectangle.split.2x1", FeatureTint::orange},
      {Section::preferences, "slider.horizontal.3", FeatureTint::accent},
      {Section::access, "lock.open", FeatureTint::accent},
      {Section::clipboard, "clipboard", FeatureTint::accent},
  };
  // A section added to the enumeration fails here until it has a row in the table.
  ASSERT_EQ(std::size(cases), allCases<Section>().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.section));
    EXPECT_EQ(symbolName(c.section), c.symbol);
    EXPECT_EQ(featureTint(c.section), c.tint);
    // The symbol's name must also be found in the symbol table, or there would be no glyph to draw
    // for it.
    EXPECT_TRUE(symbolCodePoint(symbolName(c.section)));
  }
}

TEST(ChordViewModelTest, OneCapPerModifierThenTheKeyReadAsOneText) {
  struct Case {
    Shortcut shortcut;
    KeyboardKeycaps keycaps;
    std::vector<std::string> labels;
    const char* spoken;
  };
  const Modifiers all{Modifiers::control, Modifiers::option, Modifiers::shift, Modifiers::command};
  // The keycaps change the names of Option, Command and key 51, but not the order, which stays
  // Control, Option, Shift, Command. In the last row 12 holds the Shift and Command bits and 64 is
  // the extra one.
  const Case cases[] = {
      {{8, {}}, KeyboardKeycaps::mac, {"C"}, "C"},
      {{51, all}, KeyboardKeycaps::mac, {"Ctrl", "Option", "Shift", "Cmd", "Delete ⌫"},
       "Ctrl + Option + Shift + Cmd + Delete ⌫"},
      {{51, all}, KeyboardKeycaps::windows, {"Ctrl", "Alt", "Shift", "Win", "Backspace"},
       "Ctrl + Alt + Shift + Win + Backspace"},
      // Bits beyond the four add no cap.
      {{6, Modifiers(12 | 64)}, KeyboardKeycaps::shared, {"Shift", "Cmd", "Z"}, "Shift + Cmd + Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoken);
    const std::vector<std::string> labels = chordLabels(c.shortcut, c.keycaps);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(joinedChordLabels(labels), c.spoken);
  }
  EXPECT_EQ(joinedChordLabels({}), "");
}

TEST(ChordViewModelTest, ACapThatWouldPassTheLineWidthStartsTheNextLine) {
  struct Case {
    const char* name;
    std::vector<double> widths;
    double lineWidth;
    // Each place is the cap's left edge on its line and then the number of the line, counted from
    // 0.
    std::vector<ChordCapPlace> places;
  };
  // Ctrl, Option, Shift, Cmd and Forward Delete, 3 apart.
  const std::vector<double> longest = {39, 52, 46, 32, 105};
  const Case cases[] = {
      {"no line width: one line", longest, 0, {{0, 0}, {42, 0}, {97, 0}, {146, 0}, {181, 0}}},
      {"two lines", longest, 145, {{0, 0}, {42, 0}, {97, 0}, {0, 1}, {35, 1}}},
      {"a cap ending on the line's end stays", {39, 52, 46}, 143, {{0, 0}, {42, 0}, {97, 0}}},
      {"a cap wider than a line has one of its own", {39, 200, 32}, 145, {{0, 0}, {0, 1}, {0, 2}}},
      {"no caps", {}, 145, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chordCapPlaces(c.widths, 3, c.lineWidth), c.places);
  }
}

}  // namespace
}  // namespace tarnwick
