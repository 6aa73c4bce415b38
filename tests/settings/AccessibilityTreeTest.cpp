// What assistive technology reads of every settings page on a live model: every control named,
// no decorative picture listed, the scope picker's menu read with its choice as its value.

#include <gtest/gtest.h>

#include <QAccessible>
#include <cctype>

#include "settings/SettingsWorld.h"
#include "views/AccessibleTree.h"
#include "views/ViewTestSupport.h"
#include "views/settings/ContentView.h"

namespace tarnwick {
namespace {

// Each test builds its own world, picks the page on the model, then shows a ContentView over that
// model and settles it before reading the accessible tree. The parameterized test runs once per
// listed Section and collects faults over the page. The other looks up one control on the mappings
// page and checks its properties.
class AccessibilityTreeTest : public ::testing::TestWithParam<Section> {};

TEST_P(AccessibilityTreeTest, EveryControlIsNamedAndNoDecorationIsListed) {
  SettingsWorld world;
  world.model().setPage(GetParam());
  // Declared after the world, so it is destroyed before the model it was built on.
  ContentView content(world.model());
  content.resize(966, 696);
  content.show();
  world.settle();
  const std::vector<std::string> faults = viewtest::accessibilityFaults(content);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

INSTANTIATE_TEST_SUITE_P(Pages, AccessibilityTreeTest,
                         ::testing::Values(Section::overview, Section::mappings, Section::mouse,
                                           Section::switcher, Section::snapping,
                                           Section::preferences, Section::access,
                                           Section::clipboard),
                         [](const ::testing::TestParamInfo<Section>& info) {
                           std::string name;
                           // GoogleTest accepts only ASCII letters, digits and underscores in a
                           // parameter name, so other characters are dropped: "a-b" would become
                           // "ab".
                           for (const char c : std::string(rawValue(info.param))) {
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

TEST(AccessibilityTreeScopeTest, TheScopeMenuIsReadWithItsChoiceAsItsValue) {
  SettingsWorld world;
  world.model().setPage(Section::mappings);
  ContentView content(world.model());
  content.resize(966, 696);
  content.show();
  world.settle();
  QAccessibleInterface* menu = viewtest::findAccessible(
      QAccessible::queryAccessibleInterface(&content), QAccessible::ButtonMenu,
      QStringLiteral("Applies to"));
  // Stops here when no match is found, since the lines below dereference the pointer.
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->text(QAccessible::Value), QStringLiteral("All apps"));
  // The choice must not be repeated as the description.
  EXPECT_NE(menu->text(QAccessible::Description), QStringLiteral("All apps"));
  EXPECT_TRUE(menu->state().hasPopup);
}

}  // namespace
}  // namespace tarnwick
