/*
 * Drives a KeyboardPreview with simulated mouse clicks and checks which keys it lights, what its
 * rule menu and its two chips read, and when its rule-off label shows. The tests build the
 * preview, show it, pick a rule by title through the popup menu and then query the widget. The
 * choice of rule and the choice of side (input or output) are separate state, and several tests
 * change one to see that the other holds. The last test saves pictures for each appearance instead
 * of checking values.
 */
#include "views/pages/KeyboardPreview.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTest>

#include "ViewTestSupport.h"
#include "views/pages/ChordChip.h"
#include "views/pages/RuleMenuButton.h"

namespace tarnwick {
namespace {

Mapping previewRule(std::string id, std::string title, Shortcut input, MappingOutput output,
                    bool enabled = true) {
  return Mapping{std::move(id), std::move(title), input, output, enabled};
}

// The order counts. "copy" comes first and is what a fresh preview shows, and
// NewRulesKeepTheChoiceWhileItLasts erases by position, relying on "desk" and "word" coming next.
// "desk" is the one rule whose output is an action instead of a shortcut, and "off" the one that
// is disabled.
std::vector<Mapping> previewSamples() {
  return {
      previewRule("copy", "Copy", {8, Modifiers::control}, Shortcut{8, Modifiers::command}),
      previewRule("desk", "Show desktop", {2, Modifiers::command}, MappingOutput::showDesktop()),
      previewRule("word", "Select previous word",
                  {123, Modifiers{Modifiers::control, Modifiers::shift}},
                  Shortcut{123, Modifiers{Modifiers::option, Modifiers::shift}}),
      previewRule("off", "Redo", {16, Modifiers::control},
                  Shortcut{6, Modifiers{Modifiers::shift, Modifiers::command}}, false),
  };
}

class KeyboardPreviewTest : public ::testing::Test {
 protected:
  // Puts the appearance back to light before each test, so that one set by an earlier test does
  // not carry over.
  void SetUp() override { viewtest::setAppearance(Appearance::light); }

  // The preview is shown before it is returned because the tests click its children and its menu,
  // and a child of a window that was never shown is not visible. The caller owns the preview and
  // keeps it for the whole test.
  static std::unique_ptr<KeyboardPreview> shown(std::vector<Mapping> rules, KeyboardKeycaps keycaps) {
    auto preview = std::make_unique<KeyboardPreview>(std::move(rules), keycaps);
    preview->resize(560, preview->sizeHint().height());
    preview->show();
    return preview;
  }

  // Opens the rule menu with a click and picks the entry with this title.
  static void chooseRule(KeyboardPreview& preview, const QString& title) {
    QTest::mouseClick(preview.ruleMenu(), Qt::LeftButton);
    QMenu* menu = preview.ruleMenu()->menu();
    // A failed ASSERT leaves only this helper, not the test that called it. The test runs on, so a
    // failed choice is reported again by the checks after the call.
    ASSERT_TRUE(menu->isVisible());
    QAction* entry = nullptr;
    // Compares with the raw text of the action, in which an ampersand is doubled, so a title
    // holding one is not found by its plain form. Of two entries with the same title the last
    // would be taken.
    for (QAction* action : menu->actions()) {
      if (action->text() == title) entry = action;
    }
    ASSERT_NE(entry, nullptr) << title.toStdString();
    // actionGeometry is in the menu's own coordinates, which are the ones mouseClick takes.
    // Clicking there, instead of triggering the action, also lets the next check see that the menu
    // closes after a choice.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    EXPECT_FALSE(menu->isVisible());
  }
};

TEST_F(KeyboardPreviewTest, TheMenuChoosesARuleAndLightsItsKeys) {
  auto preview = shown(previewSamples(), KeyboardKeycaps::windows);
  // The first preset is not among these rules: the first rule shows.
  EXPECT_EQ(preview->ruleMenu()->text(), "Copy");
  EXPECT_TRUE(preview->isLit("ctrl"));
  EXPECT_TRUE(preview->isLit("C"));

  chooseRule(*preview, "Select previous word");
  EXPECT_EQ(preview->ruleMenu()->text(), "Select previous word");
  EXPECT_EQ(preview->inputChip()->chord(), "Ctrl + Shift + ←");
  EXPECT_TRUE(preview->isLit("shift"));
  EXPECT_TRUE(preview->isLit("←"));
  // C belonged to the rule shown before, so its light has to go out when the choice changes.
  EXPECT_FALSE(preview->isLit("C"));
  // The menu marks the rule shown.
  for (QAction* action : preview->ruleMenu()->menu()->actions()) {
    // Comparing two truth values checks both directions: the chosen entry must have an icon and
    // the others must have none, so a missing mark and a stale one both fail.
    EXPECT_EQ(!action->icon().isNull(), action->text() == "Select previous word") << action->text().toStdString();
  }
}

TEST_F(KeyboardPreviewTest, TheChipsSwitchBetweenInputAndOutput) {
  auto preview = shown(previewSamples(), KeyboardKeycaps::windows);
  EXPECT_TRUE(preview->inputChip()->isChecked());
  EXPECT_FALSE(preview->outputChip()->isChecked());
  EXPECT_TRUE(preview->isLit("ctrl"));

  QTest::mouseClick(preview->outputChip(), Qt::LeftButton);
  EXPECT_TRUE(preview->outputChip()->isChecked());
  EXPECT_FALSE(preview->inputChip()->isChecked());
  EXPECT_TRUE(preview->isLit("cmd"));  // drawn as a Mac keyboard
  // The output of "Copy" holds Command and no Control, so ctrl goes dark. The win legend must be
  // dark as well, although the preview was built with Windows keycaps.
  EXPECT_FALSE(preview->isLit("ctrl"));
  EXPECT_FALSE(preview->isLit("win"));

  // Clicking the chip of the side shown keeps it shown.
  QTest::mouseClick(preview->outputChip(), Qt::LeftButton);
  EXPECT_TRUE(preview->outputChip()->isChecked());

  // The output side stays chosen when the rule changes. This rule's output is an action, so the
  // chip reads its name and cmd stays dark, even though the rule's input holds Command.
  chooseRule(*preview, "Show desktop");
  EXPECT_EQ(preview->outputChip()->chord(), "Show desktop");
  EXPECT_FALSE(preview->isLit("cmd"));
  EXPECT_FALSE(preview->isLit("D"));
}

TEST_F(KeyboardPreviewTest, WithoutRulesTheMenuReadsNoMappingsAndIsDisabled) {
  auto preview = shown({}, KeyboardKeycaps::mac);
  EXPECT_EQ(preview->ruleMenu()->text(), "No mappings");
  EXPECT_FALSE(preview->ruleMenu()->isEnabled());
  // The disabled button ignores the click. It still has a menu object without any rules, so the
  // next line can ask whether that menu opened.
  QTest::mouseClick(preview->ruleMenu(), Qt::LeftButton);
  EXPECT_FALSE(preview->ruleMenu()->menu()->isVisible());
  EXPECT_EQ(preview->inputChip()->chord(), "—");
  EXPECT_EQ(preview->outputChip()->chord(), "—");
  EXPECT_TRUE(preview->ruleOffLabel()->isHidden());
  for (const char* legend : {"ctrl", "cmd", "C", "esc"}) EXPECT_FALSE(preview->isLit(legend));
}

TEST_F(KeyboardPreviewTest, ADisabledRuleShowsRuleOff) {
  auto preview = shown(previewSamples(), KeyboardKeycaps::mac);
  EXPECT_TRUE(preview->ruleOffLabel()->isHidden());
  chooseRule(*preview, "Redo");
  EXPECT_FALSE(preview->ruleOffLabel()->isHidden());
  EXPECT_EQ(preview->ruleOffLabel()->text(), "Rule off");
  // A rule that is off still lights its input keys; only the label tells it apart.
  EXPECT_TRUE(preview->isLit("ctrl"));
}

TEST_F(KeyboardPreviewTest, NewRulesKeepTheChoiceWhileItLasts) {
  auto preview = shown(previewSamples(), KeyboardKeycaps::mac);
  chooseRule(*preview, "Select previous word");
  QTest::mouseClick(preview->outputChip(), Qt::LeftButton);

  // Dropping the front rule moves the chosen one from position 2 to position 1. The preview must
  // go on showing it, so the choice cannot be remembered as a position. The output side has to
  // survive too, even with the keycaps changing in the same call.
  std::vector<Mapping> fewer = previewSamples();
  fewer.erase(fewer.begin());
  preview->setRules(fewer, KeyboardKeycaps::windows);
  EXPECT_EQ(preview->ruleMenu()->text(), "Select previous word");
  EXPECT_TRUE(preview->outputChip()->isChecked());

  // Position 1 is now the chosen rule, which leaves "desk" and "off". With its choice gone, the
  // preview falls back to the first rule it has.
  fewer.erase(fewer.begin() + 1);  // the chosen rule is gone
  preview->setRules(fewer, KeyboardKeycaps::windows);
  EXPECT_EQ(preview->ruleMenu()->text(), "Show desktop");
}

TEST_F(KeyboardPreviewTest, ControlsAreNamedAndTitlesShowVerbatim) {
  // The title holds an ampersand and tags, which Qt can take for a mnemonic and for rich text.
  std::vector<Mapping> rules = {previewRule("amp", "Copy & <b>paste</b>", {8, Modifiers::control},
                                            Shortcut{8, Modifiers::command})};
  auto preview = shown(rules, KeyboardKeycaps::mac);
  EXPECT_EQ(viewtest::unnamedControls(*preview), QStringList());
  EXPECT_EQ(preview->ruleMenu()->accessibleName(), "Copy & <b>paste</b>");
  // An action reads a single ampersand as a mnemonic mark, so the entry doubles it and the menu
  // paints one. The accessible name above is not painted that way and keeps the single one.
  EXPECT_EQ(preview->ruleMenu()->menu()->actions().front()->text(), "Copy && <b>paste</b>");
  EXPECT_EQ(preview->inputChip()->accessibleName(), "INPUT Ctrl + C");
  EXPECT_EQ(preview->outputChip()->accessibleName(), "OUTPUT Cmd + C");
  EXPECT_EQ(preview->inputChip()->toolTip(), "Show input keys");
  EXPECT_EQ(preview->outputChip()->toolTip(), "Show output keys");
  EXPECT_EQ(preview->ruleOffLabel()->textFormat(), Qt::PlainText);
}

TEST_F(KeyboardPreviewTest, Screenshots) {
  for (Appearance appearance : viewtest::kAppearances) {
    auto input = std::make_unique<KeyboardPreview>(Mapping::defaults(), KeyboardKeycaps::windows);
    viewtest::saveScreenshot(*input, "keyboard-preview-input", appearance, 600);

    auto output = std::make_unique<KeyboardPreview>(previewSamples(), KeyboardKeycaps::windows);
    output->show();
    chooseRule(*output, "Select previous word");
    QTest::mouseClick(output->outputChip(), Qt::LeftButton);
    QTest::mouseClick(output->ruleMenu(), Qt::LeftButton);
    // The open menu is a window of its own, so it is captured apart from the preview.
    viewtest::saveWindowScreenshot(*output->ruleMenu()->menu(), "keyboard-preview-menu", appearance);
    // The menu is closed and the preview hidden again first, so that saveScreenshot gets the
    // widget unshown, as it does for the input picture. Showing it was needed only for the clicks.
    output->ruleMenu()->menu()->hide();
    output->hide();
    viewtest::saveScreenshot(*output, "keyboard-preview-output", appearance, 600);

    auto off = std::make_unique<KeyboardPreview>(previewSamples(), KeyboardKeycaps::mac);
    off->show();
    chooseRule(*off, "Redo");
    off->hide();
    viewtest::saveScreenshot(*off, "keyboard-preview-rule-off", appearance, 760);

    auto empty = std::make_unique<KeyboardPreview>(std::vector<Mapping>{}, KeyboardKeycaps::mac);
    viewtest::saveScreenshot(*empty, "keyboard-preview-empty", appearance, 420);
  }
}

}  // namespace
}  // namespace tarnwick
