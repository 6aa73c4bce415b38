/*
 * Pins the badge texts of window states and the rule by which two focus records count as one
 * window. States hash and compare by value, while focus records are matched step by step, falling
 * back to a weaker mark when one side lacks the stronger.
 */
#include "models/switcher/SwitchWindowState.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "models/switcher/WindowFocusRecord.h"

namespace tarnwick {
namespace {

TEST(SwitchWindowStateTest, LabelsAreTheBadgeTexts) {
  const std::vector<std::pair<SwitchWindowState, std::string>> cases = {
      {SwitchWindowState::minimized(), "Minimized"},
      {SwitchWindowState::hidden(), "Hidden"},
      {SwitchWindowState::fullScreen(), "Full screen"},
      {SwitchWindowState::space(2), "Space 2"},
      {SwitchWindowState::space(12), "Space 12"},
      {SwitchWindowState::multipleSpaces(), "Multiple Spaces"},
      {SwitchWindowState::offScreen(), "Off screen"},
  };
  for (const auto& [state, label] : cases) EXPECT_EQ(state.label(), label);
  // Hashable by case and Space number.
  const std::unordered_set<SwitchWindowState> set = {
      SwitchWindowState::space(2), SwitchWindowState::space(3), SwitchWindowState::space(2)};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_NE(SwitchWindowState::space(2), SwitchWindowState::space(3));
}

TEST(WindowFocusRecordTest, SameWindowByNumberElseElementElseTitle) {
  const AXElement a(5, 1);
  const AXElement b(5, 2);
  struct Case {
    WindowFocusRecord left;
    WindowFocusRecord right;
    bool same;
  };
  // A mark counts only when both records have it. In the third row one number is missing, so the
  // equal elements decide and the changed title does not matter. In the fourth the elements
  // differ, and the equal titles are not asked.
  const std::vector<Case> cases = {
      {{5, a, "Doc", 10}, {5, b, "Other", 10}, true},  // numbers decide alone
      {{5, a, "Doc", 10}, {5, a, "Doc", 11}, false},
      {{5, a, "Doc", std::nullopt}, {5, a, "Renamed", 11}, true},  // then elements
      {{5, a, "Doc", std::nullopt}, {5, b, "Doc", std::nullopt}, false},
      {{5, std::nullopt, "Doc", 10}, {5, b, "Doc", std::nullopt}, true},  // then titles
      {{5, std::nullopt, "Doc", std::nullopt}, {5, std::nullopt, "Other", std::nullopt}, false},
      {{5, a, "Doc", 10}, {6, a, "Doc", 10}, false},  // never across processes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.left.denotesSameWindow(c.right), c.same) << c.left.title << " / " << c.right.title;
    // The match must not depend on which of the two records is asked.
    EXPECT_EQ(c.right.denotesSameWindow(c.left), c.same);
  }
}

}  // namespace
}  // namespace tarnwick
