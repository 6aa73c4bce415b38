/*
 * Checks the state behind the keyboard preview card, computed in one call from the rules, the
 * keycaps, the selected rule's id and whether the output side is shown. The result holds the
 * rule's index, the menu, both chips, and the chord and keycaps for the diagram. Both chips are
 * filled in whichever side is chosen; the side decides which chip is selected and what the diagram
 * gets.
 */
#include "views/pages/KeyboardPreviewModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The output parameter takes a Shortcut as well as a MappingOutput, since a Shortcut converts
// implicitly, which keeps the sample rules short.
Mapping rule(std::string id, std::string title, Shortcut input, MappingOutput output, bool enabled = true) {
  return Mapping{std::move(id), std::move(title), input, output, enabled};
}

// The order is part of the expectations: the cases below refer to these rules by index 0, 1 and 2.
// The list is built on the first call and shared by the tests, hence the const reference.
const std::vector<Mapping>& sampleRules() {
  static const std::vector<Mapping> rules = {
      rule("copy", "Copy", {8, Modifiers::control}, Shortcut{8, Modifiers::command}),
      rule("desk", "Show desktop", {2, Modifiers::command}, MappingOutput::showDesktop()),
      rule("off", "Redo", {16, Modifiers::control}, Shortcut{6, Modifiers{Modifiers::shift, Modifiers::command}},
           false),
  };
  return rules;
}

TEST(KeyboardPreviewModelTest, ANewCardShowsTheFirstPreset) {
  EXPECT_EQ(initialPreviewSelection(), Mapping::defaults().front().id);
  const KeyboardPreviewState state = keyboardPreviewState(Mapping::defaults(), KeyboardKeycaps::windows,
                                                          initialPreviewSelection(), false);
  EXPECT_EQ(state.rule, 0u);
  EXPECT_EQ(state.input.chordText, "Ctrl + C");
  EXPECT_EQ(state.output.chordText, "Cmd + C");
}

TEST(KeyboardPreviewModelTest, WhatTheCardShows) {
  struct Case {
    const char* name;
    std::vector<Mapping> rules;
    KeyboardKeycaps keycaps;
    std::string selection;
    bool output;
    // expected
    std::optional<std::size_t> rule;
    const char* menuTitle;
    bool menuEnabled;
    const char* inputText;
    const char* outputText;
    std::optional<Shortcut> chord;
    KeyboardKeycaps diagramKeycaps;
    bool ruleOff;
  };
  const std::vector<Mapping>& rules = sampleRules();
  // With no rules the rule and chord are empty, both texts are a dash and the menu is disabled,
  // yet the diagram's keycaps still follow the side: Windows keycaps give a Mac diagram on output.
  // An action such as show desktop has a text but no chord, so the diagram has nothing to light.
  const Case cases[] = {
      {"no rules", {}, KeyboardKeycaps::mac, "copy", false,
       std::nullopt, "No mappings", false, "—", "—", std::nullopt, KeyboardKeycaps::mac, false},
      {"no rules, output side", {}, KeyboardKeycaps::windows, "copy", true,
       std::nullopt, "No mappings", false, "—", "—", std::nullopt, KeyboardKeycaps::mac, false},
      {"input on a PC keyboard", rules, KeyboardKeycaps::windows, "copy", false,
       0, "Copy", true, "Ctrl + C", "Cmd + C", Shortcut{8, Modifiers::control}, KeyboardKeycaps::windows, false},
      {"output is always a Mac keyboard", rules, KeyboardKeycaps::windows, "copy", true,
       0, "Copy", true, "Ctrl + C", "Cmd + C", Shortcut{8, Modifiers::command}, KeyboardKeycaps::mac, false},
      {"unknown selection shows the first rule", rules, KeyboardKeycaps::shared, "gone", false,
       0, "Copy", true, "Ctrl + C", "Cmd + C", Shortcut{8, Modifiers::control}, KeyboardKeycaps::shared, false},
      {"show desktop lights nothing on output", rules, KeyboardKeycaps::mac, "desk", true,
       1, "Show desktop", true, "Cmd + D", "Show desktop", std::nullopt, KeyboardKeycaps::mac, false},
      {"a disabled rule still lights its keys", rules, KeyboardKeycaps::mac, "off", false,
       2, "Redo", true, "Ctrl + Y", "Shift + Cmd + Z", Shortcut{16, Modifiers::control}, KeyboardKeycaps::mac, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyboardPreviewState state = keyboardPreviewState(c.rules, c.keycaps, c.selection, c.output);
    EXPECT_EQ(state.rule, c.rule);
    EXPECT_EQ(state.menuTitle, c.menuTitle);
    EXPECT_EQ(state.menuEnabled, c.menuEnabled);
    EXPECT_EQ(state.input.chordText, c.inputText);
    EXPECT_EQ(state.output.chordText, c.outputText);
    EXPECT_EQ(state.chord, c.chord);
    EXPECT_EQ(state.diagramKeycaps, c.diagramKeycaps);
    EXPECT_EQ(state.showsRuleOff, c.ruleOff);
    // Exactly one chip is selected, input when the output flag is false and output when it is
    // true.
    EXPECT_EQ(state.input.selected, !c.output);
    EXPECT_EQ(state.output.selected, c.output);
  }
}

TEST(KeyboardPreviewModelTest, MenuChecksTheRuleShown) {
  // No rule has the id "gone", so the first one is shown. The check mark must follow that
  // fallback; comparing item ids with the selection would leave the menu without a mark.
  const KeyboardPreviewState state = keyboardPreviewState(sampleRules(), KeyboardKeycaps::mac, "gone", false);
  ASSERT_EQ(state.menuItems.size(), 3u);
  EXPECT_TRUE(state.menuItems[0].checked);
  EXPECT_FALSE(state.menuItems[1].checked);
  EXPECT_EQ(state.menuItems[1].id, "desk");
  EXPECT_EQ(state.menuItems[1].title, "Show desktop");
}

TEST(KeyboardPreviewModelTest, ChipsHaveTitlesHelpAndSpokenLabels) {
  const KeyboardPreviewState state = keyboardPreviewState(sampleRules(), KeyboardKeycaps::mac, "copy", true);
  EXPECT_EQ(state.input.title, "INPUT");
  EXPECT_EQ(state.output.title, "OUTPUT");
  EXPECT_EQ(state.input.help, "Show input keys");
  EXPECT_EQ(state.output.help, "Show output keys");
  // The spoken label joins the chip's title and its chord text with a space, so it changes along
  // with either of them.
  EXPECT_EQ(state.input.accessibleLabel, "INPUT Ctrl + C");
  EXPECT_EQ(state.output.accessibleLabel, "OUTPUT Cmd + C");
}

}  // namespace
}  // namespace tarnwick
