// The rule table in the settings window, clicked as a hand clicks: at a point, where the pointer
// then rests. Nothing moves under the pointer after a click: a rule switched in a narrower scope
// becomes the scope's own, which the stored order lists first, and its row stays where it was
// until the pointer leaves the table or the page shows again.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <optional>
#include <random>

#include "settings/WindowOnSettingsFile.h"
#include "support/Sanitized.h"
#include "support/faults/SystemFaults.h"
#include "views/app/SettingsWindow.h"
#include "views/kit/SegmentedControl.h"
#include "views/kit/Toggle.h"
#include "views/pages/MappingRuleRow.h"
#include "views/pages/MappingSettings.h"
#include "views/settings/ContentView.h"
#include "views/settings/Sidebar.h"

namespace tarnwick {
namespace {

// A built-in keyboard and a wireless Mac keyboard, which counts among the external keyboards.
constexpr const char* kMacKeyboards = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "visibleFrame": [0, 70, 1512, 879]}],
  "applications": [{"pid": 420, "bundle": "com.apple.Safari", "name": "Safari"}],
  "front": 420,
  "keyboards": [{"name": "Built-in keyboard", "transport": "builtIn", "vendor": 1452, "apple": true},
                {"name": "Wireless Keyboard", "transport": "bluetooth", "vendor": 1452,
                 "product": 615, "apple": true}]
})";

// The settings window on the key-mapping page, with Automatic following the wireless keyboard,
// over a real settings file whose writes a test may make fail.
class MappingRowsUnderThePointerTest : public ::testing::Test, public WindowOnSettingsFile {
 protected:
  explicit MappingRowsUnderThePointerTest(QSize size = SettingsWindow::kDefaultSize)
      : WindowOnSettingsFile(kMacKeyboards) {
    typeOn(1);
    open(Section::mappings, size);
  }

  void typeOn(std::size_t keyboard) {
    world.desktop().input().typeShortcut(world.desktop().keyboards().at(keyboard).registryID, 0,
                                         {});
    world.settle();
  }
  MappingSettings& page() { return dynamic_cast<MappingSettings&>(*window->content()->page()); }
  MappingRuleRow* rowTitled(const std::string& title) {
    for (MappingRuleRow* row : page().visibleRows()) {
      if (row->row().rule.title == title) return row;
    }
    return nullptr;
  }

  // A second past the click, its write has landed or failed.
  void clickAt(QPoint at) {
    WindowOnSettingsFile::clickAt(at);
    world.advance(std::chrono::seconds(1));
    settle();
  }
  void restAt(QPoint at) {
    QTest::mouseMove(window.get(), at);
    settle();
  }
  // The rule of the row under a point of the window, if a row is there and nothing covers it.
  std::optional<std::string> ruleAt(QPoint at) {
    for (QWidget* widget = window->childAt(at); widget; widget = widget->parentWidget()) {
      if (auto* row = dynamic_cast<MappingRuleRow*>(widget)) return row->row().rule.id;
    }
    return std::nullopt;
  }
  QPoint outsideTheTable() { return centreOf(*window->content()->sidebar()); }
  std::optional<Mapping> ruleInEffect(const std::string& title) {
    for (const Mapping& rule : world.model().selectedKeyboard().rules) {
      if (rule.title == title) return rule;
    }
    return std::nullopt;
  }
};

// Automatic, last typed on the wireless keyboard: the switch of "Select all", an inherited rule,
// clicked twice at the same place, switches "Select all" off and on again; "Cut" stays on.
TEST_F(MappingRowsUnderThePointerTest, TheSecondClickAtTheSamePlaceSwitchesTheSameRule) {
  ASSERT_EQ(world.model().keyboardKind(), KeyboardKind::external);
  MappingRuleRow* selectAll = rowTitled("Select all");
  ASSERT_NE(selectAll, nullptr);
  ASSERT_EQ(selectAll->captionLabel()->text(), "Inherited");
  const std::string id = selectAll->row().rule.id;
  const QPoint at = centreOf(*selectAll->enabledToggle());

  clickAt(at);
  ASSERT_FALSE(ruleInEffect("Select all")->enabled);
  EXPECT_EQ(world.model().selectedKeyboard().rules.front().title, "Select all")
      << "stored with the scope's own rules, first";
  EXPECT_EQ(ruleAt(at), id) << "another row slid under the pointer";
  EXPECT_EQ(rowTitled("Select all")->captionLabel()->text(), "External keyboards");

  clickAt(at);
  EXPECT_TRUE(ruleInEffect("Select all")->enabled) << "the second click switched it back on";
  EXPECT_TRUE(ruleInEffect("Cut")->enabled);
  EXPECT_EQ(ruleAt(at), id);

  restAt(outsideTheTable());
  EXPECT_EQ(page().visibleRows().front()->row().rule.id, id)
      << "away from the table, the table lists the scope's own rules first";
}

// A window put away and shown again shows the stored order, wherever the pointer rests.
TEST_F(MappingRowsUnderThePointerTest, TheStoredOrderShowsWhenThePageShowsAgain) {
  MappingRuleRow* undo = rowTitled("Undo");
  ASSERT_NE(undo, nullptr);
  const std::string id = undo->row().rule.id;
  const QPoint at = centreOf(*undo->enabledToggle());
  clickAt(at);
  ASSERT_EQ(ruleAt(at), id);
  ASSERT_NE(page().visibleRows().front()->row().rule.id, id);

  window->hide();
  settle();
  window->show();
  settle();
  EXPECT_EQ(page().visibleRows().front()->row().rule.id, id);
}

class MappingRowsUnderThePointerSearch : public MappingRowsUnderThePointerTest {
 protected:
  MappingRowsUnderThePointerSearch() : MappingRowsUnderThePointerTest({966, 1100}) {}
};

// The rule over random clicks on the page's controls: rule switches (in view and not covered),
// the scopes of "Edit mappings for", the scope's switch, the pointer leaving the table, with
// writes that get through or fail (the change undone, and told). After each click, the row
// under the pointer is the row that was there.
TEST_F(MappingRowsUnderThePointerSearch, NoClickMovesARowFromUnderThePointer) {
  std::mt19937 random(40);
  const int steps = test_support::kSanitized ? 40 : 160;
  std::optional<test_support::FaultRules> failing;
  SegmentedControl* scopes = nullptr;
  for (auto* control : page().findChildren<SegmentedControl*>()) {
    if (control->accessibleName() == "Edit mappings for") scopes = control;
  }
  ASSERT_NE(scopes, nullptr);
  int rowClicks = 0;
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int action = std::uniform_int_distribution<int>(0, 9)(random);
    if (action == 0) {
      restAt(outsideTheTable());
      continue;
    }
    if (action == 1) {
      if (failing) {
        failing.reset();
      } else {
        // A settings folder that refuses new files, as an immutable one does.
        failing.emplace("openwrite:app.tarnwick.mac.ini.tmp-:*:EPERM");
      }
      continue;
    }
    QWidget* target = nullptr;
    if (action == 2) {
      target = scopes->segment(std::uniform_int_distribution<int>(0, scopes->count() - 1)(random));
    } else if (action == 3) {
      target = page().scopeToggle();
    } else {
      // A row's switch the hand can reach: in the window, nothing over it.
      std::vector<QWidget*> reachable;
      for (MappingRuleRow* row : page().visibleRows()) {
        QWidget* toggle = row->enabledToggle();
        const QPoint centre = centreOf(*toggle);
        if (window->rect().contains(centre) && window->childAt(centre) == toggle) {
          reachable.push_back(toggle);
        }
      }
      ASSERT_FALSE(reachable.empty());
      target = reachable[std::uniform_int_distribution<std::size_t>(0, reachable.size() - 1)(
          random)];
      ++rowClicks;
    }
    const QPoint at = centreOf(*target);
    const QWidget* there = window->childAt(at);
    // Out of the window, or covered.
    if (!window->rect().contains(at) || (there != target && !target->isAncestorOf(there))) continue;
    const std::optional<std::string> before = ruleAt(at);
    clickAt(at);
    EXPECT_EQ(ruleAt(at), before);
    if (HasFailure()) break;
  }
  if (!HasFailure()) {
    EXPECT_GT(rowClicks, steps / 2);
  }
}

}  // namespace
}  // namespace tarnwick
