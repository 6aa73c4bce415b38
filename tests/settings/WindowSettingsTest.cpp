// The snapping page on a live model: shortcuts edited with the picker land in the chosen scope,
// clashes are refused with their message, switches and resets write the scope's own entries.

#include "views/pages/WindowSettings.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QTest>

#include "settings/SettingsWorld.h"
#include "views/editors/ModifierButton.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/ChordView.h"
#include "views/kit/PlainButton.h"
#include "views/kit/PopUpPicker.h"
#include "views/kit/PushButton.h"
#include "views/kit/Toggle.h"
#include "views/pages/SnapShortcutEditor.h"

namespace tarnwick {
namespace {

// The scope of one app on any keyboard: the second field, the keyboard kind, is left unset.
const KeyboardScope kNotes{"com.apple.Notes", std::nullopt};
constexpr std::size_t kShift = 2;

// Holds the page on a world that must outlive it. The page is really shown, because Qt reports
// isVisible() as false for children of a hidden window and the tests check that often.
struct SnappingPage {
  explicit SnappingPage(SettingsWorld& world) : world(world), page(world.model()) {
    page.resize(706, 900);
    page.show();
    world.settle();
  }
  // Opens a row's editor by clicking its edit button. The result is null when no editor opened,
  // and the pointer is good only until the editor closes, so call this again after a save or
  // reset.
  SnapShortcutEditor* edit(SnapAction action) {
    QTest::mouseClick(page.row(action).edit, Qt::LeftButton);
    world.settle();
    return page.editor();
  }
  SettingsWorld& world;
  WindowSettings page;
};

// Picks a key in the picker's menu by its name, as the person would.
void chooseKey(ShortcutPicker& picker, const QString& name) {
  QComboBox* menu = picker.keyMenu();
  const int index = menu->findText(name);
  // findText() gives -1 for an unknown name. The assertion then leaves only this helper, and the
  // calling test goes on.
  ASSERT_GE(index, 0) << name.toStdString();
  menu->showPopup();
  QAbstractItemView* list = menu->view();
  const QModelIndex item = menu->model()->index(index, 0);
  // visualRect() is in viewport coordinates, so an item scrolled out of view would put the click
  // outside the list.
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
}

TEST(WindowSettingsTest, AShortcutEditedWithThePickerIsStoredInTheChosenScope) {
  SettingsWorld world;
  // The scope is chosen before the page is built, so the page's first state is already that of the
  // app.
  world.model().setKeyboardAppID(kNotes.app);
  SnappingPage shown(world);
  EXPECT_FALSE(shown.page.modifierCard()->isVisible());
  EXPECT_EQ(shown.page.row(SnapAction::left).caption->text(), "From All apps");

  // A copy, not a reference, or the later comparison would set the configuration against itself.
  const Configuration before = world.model().config();
  SnapShortcutEditor* editor = shown.edit(SnapAction::left);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->shortcut(), (Shortcut{123, Modifiers::command}));
  EXPECT_FALSE(editor->resetButton()->isVisible());
  QTest::mouseClick(editor->picker()->modifierButton(kShift), Qt::LeftButton);
  chooseKey(*editor->picker(), "A");
  // The editor began with Command and key 123. The click on Shift adds to Command, and picking A
  // replaces 123 with 0, which gives Command, Shift and key 0.
  const Shortcut chosen{0, Modifiers(Modifiers::command | Modifiers::shift)};
  EXPECT_EQ(editor->shortcut(), chosen);
  EXPECT_EQ(world.model().config(), before);  // nothing written before saving

  QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
  world.settle();
  EXPECT_FALSE(shown.page.editor());
  const Configuration& config = world.model().config();
  // The map holds the edited action alone; the app's other actions stay inherited.
  EXPECT_EQ(config.profile(kNotes).snapShortcuts, (SnapShortcutMap{{"left", chosen}}));
  EXPECT_FALSE(config.snapShortcuts.has_value());  // the base record keeps its default
  EXPECT_EQ(shown.page.row(SnapAction::left).caption->text(), "This app");
  EXPECT_EQ(shown.page.row(SnapAction::left).chord->labels(), (QStringList{"Shift", "Cmd", "A"}));
}

TEST(WindowSettingsTest, AClashIsRefusedWithItsMessage) {
  SettingsWorld world;
  SnappingPage shown(world);
  // Right is off, and still its shortcut cannot be taken.
  QTest::mouseClick(shown.page.row(SnapAction::right).enabled, Qt::LeftButton);
  world.settle();
  ASSERT_FALSE(world.model().config().snapActions.contains(SnapAction::right));
  const Configuration before = world.model().config();

  SnapShortcutEditor* editor = shown.edit(SnapAction::left);
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->issueLabel()->isVisible());
  // The editor keeps Command from Left's own shortcut, so the right arrow makes exactly the
  // shortcut that Right holds.
  chooseKey(*editor->picker(), QStringLiteral("\u2192"));
  EXPECT_TRUE(editor->issueLabel()->isVisible());
  EXPECT_EQ(editor->issueLabel()->text(), "This shortcut is assigned to another control.");
  EXPECT_FALSE(editor->saveButton()->isEnabled());
  // Return saves when the shortcut is free, so the disabled button alone would not prove the
  // refusal.
  QTest::keyClick(editor, Qt::Key_Return);
  world.settle();
  EXPECT_EQ(world.model().config(), before);

  // Back to its own shortcut: no clash with itself.
  chooseKey(*editor->picker(), QStringLiteral("\u2190"));
  EXPECT_FALSE(editor->issueLabel()->isVisible());
  EXPECT_TRUE(editor->saveButton()->isEnabled());
  QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
  world.settle();
  EXPECT_FALSE(shown.page.editor());
  EXPECT_EQ(world.model().config(), before);
}

TEST(WindowSettingsTest, ScopedSwitchesStoreEntriesThatInheritedSettingsRemove) {
  SettingsWorld world;
  world.model().setKeyboardTarget(KeyboardEditorTarget::keyboard(KeyboardKind::builtIn));
  SnappingPage shown(world);
  // The mirror of the app scope above: no app, one keyboard kind. It has to match the target set
  // on the model for profile() to find the entries.
  const KeyboardScope builtIn{std::nullopt, KeyboardKind::builtIn};
  EXPECT_EQ(shown.page.row(SnapAction::maximize).caption->text(), "Inherited");
  QTest::mouseClick(shown.page.row(SnapAction::maximize).enabled, Qt::LeftButton);
  world.settle();
  // Switching off stores an explicit false for this action, which overrides the inherited value.
  EXPECT_EQ(world.model().config().profile(builtIn).snapEnabled, (SnapEnabledMap{{"maximize", false}}));
  EXPECT_FALSE(shown.page.row(SnapAction::maximize).enabled->isChecked());
  EXPECT_EQ(shown.page.row(SnapAction::maximize).caption->text(), "Built-in keyboard");

  SnapShortcutEditor* editor = shown.edit(SnapAction::maximize);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->resetButton()->isVisible());
  EXPECT_EQ(editor->resetButton()->text(), "Use inherited settings");
  QTest::mouseClick(editor->resetButton(), Qt::LeftButton);
  world.settle();
  // The reset removes the entry and does not write true. The profile is empty again, and the
  // switch shows on because the inherited value is on.
  EXPECT_TRUE(world.model().config().profile(builtIn).isEmpty());
  EXPECT_TRUE(shown.page.row(SnapAction::maximize).enabled->isChecked());
  EXPECT_EQ(shown.page.row(SnapAction::maximize).caption->text(), "Inherited");
}

TEST(WindowSettingsTest, TheAllScopeEditsTheSnapKeyAndOffersTheDefaultShortcutBack) {
  SettingsWorld world;
  SnappingPage shown(world);
  EXPECT_TRUE(shown.page.modifierCard()->isVisible());
  EXPECT_FALSE(shown.page.row(SnapAction::left).caption->isVisible());
  shown.page.snapKeyPicker()->setCurrentIndex(1);
  // A Qt combo box emits activated only when a person picks an item, so after setting the index
  // from code the test emits it itself.
  Q_EMIT shown.page.snapKeyPicker()->activated(1);
  world.settle();
  EXPECT_EQ(world.model().config().snapKey, SnapKey::alternative);
  // Restore has no stored shortcut here, so its default follows the new snap key: Ctrl and Alt
  // with the down arrow.
  EXPECT_EQ(shown.page.row(SnapAction::restore).chord->labels(), (QStringList{"Ctrl", "Alt", "\u2193"}));

  SnapShortcutEditor* editor = shown.edit(SnapAction::restore);
  chooseKey(*editor->picker(), "D");
  QTest::keyClick(editor, Qt::Key_Return);  // Return saves
  world.settle();
  // Only the key was changed: D is key 2, and Modifiers(3) is the Ctrl and Alt pair the editor
  // started with.
  EXPECT_EQ(world.model().config().effectiveSnapShortcut(SnapAction::restore), (Shortcut{2, Modifiers(3)}));
  editor = shown.edit(SnapAction::restore);
  ASSERT_TRUE(editor->resetButton()->isVisible());
  EXPECT_EQ(editor->resetButton()->text(), "Use default shortcut");
  QTest::mouseClick(editor->resetButton(), Qt::LeftButton);
  world.settle();
  // The default that comes back is the one for the current snap key, which the reset leaves alone.
  EXPECT_EQ(shown.page.row(SnapAction::restore).chord->labels(), (QStringList{"Ctrl", "Alt", "\u2193"}));

  // Snapping off leaves every row usable.
  QTest::mouseClick(shown.page.snappingSwitch(), Qt::LeftButton);
  world.settle();
  EXPECT_FALSE(world.model().config().snappingOn);
  // One row that was never edited and one that was edited and reset.
  for (SnapAction action : {SnapAction::left, SnapAction::restore}) {
    EXPECT_TRUE(shown.page.row(action).edit->isEnabled());
    EXPECT_TRUE(shown.page.row(action).enabled->isEnabled());
  }
}

}  // namespace
}  // namespace tarnwick
