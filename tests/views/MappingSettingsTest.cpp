/*
 * Drives the key mapping page and its rule editor with clicks and typed keys, then checks both the
 * widgets and the stored configuration. The page hands a changed configuration to MappingHost,
 * which stores it and presents it back, so the result of a click can be checked as soon as the
 * click returns. A test that changes the host's fields itself has to call present() before the
 * page knows of it. The screenshot tests at the end of this flow put the page or the editor into a
 * chosen state and save a picture for each appearance.
 */
#include "views/pages/MappingSettings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "views/editors/ModifierButton.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/ChordView.h"
#include "views/kit/DisclosureGroup.h"
#include "views/kit/ElidedText.h"
#include "views/kit/PushButton.h"
#include "views/kit/SegmentedControl.h"
#include "views/kit/SymbolButton.h"
#include "views/kit/Toggle.h"
#include "views/pages/MappingRuleRow.h"
#include "views/pages/RuleEditor.h"

namespace tarnwick {
namespace {

constexpr int kMappingSettingsPageWidth = 700;
const std::string kMappingSettingsEditorApp = "com.example.Editor";

// The page on a host that keeps the configuration and the scope, as the application model does.
struct MappingHost {
  // The callbacks hold this, so a host must stay where it was made.
  MappingHost()
      : page({.write =
                  [this](Configuration changed) {
                    // Counted so that a test can tell "nothing was stored" from "the same was
                    // stored again".
                    ++writes;
                    // Stored before present(), which reads config; the other way round the page
                    // would show the old rules.
                    config = std::move(changed);
                    present();
                  },
              .caption =
                  [](const KeyboardScope& scope) {
                    return scope.app ? "Applies to Editor" : "Applies to all apps";
                  },
              .newRuleID = [this] { return "new-" + std::to_string(++made); }},
             nullptr) {
    // Gives the page its first content, so a test with the default configuration needs no
    // present() of its own.
    present();
  }

  void present() {
    page.present({.config = config,
                  .scope = scope,
                  .selected = config.keyboardConfiguration(scope.app, scope.kind),
                  .inputKeycaps = keycaps});
  }

  Configuration config;
  KeyboardScope scope;
  KeyboardKeycaps keycaps = KeyboardKeycaps::mac;
  // How often the page asked to store a configuration.
  int writes = 0;
  // Numbers the IDs of new rules, so the first rule a test adds is "new-1".
  int made = 0;
  // Declared last, so it is built after the fields its callbacks use and destroyed before them.
  MappingSettings page;
};

// Takes the rows as the page lists them, so tests can check the order as well as the selection.
std::vector<std::string> visibleIDs(const MappingSettings& page) {
  std::vector<std::string> ids;
  for (MappingRuleRow* row : page.visibleRows()) ids.push_back(row->row().rule.id);
  return ids;
}

void search(MappingSettings& page, const QString& text) {
  // Typing adds to what is in the field, so a second search has to start by clearing the first.
  page.searchField()->clear();
  QTest::keyClicks(page.searchField(), text);
}

using viewtest::choose;

TEST(MappingSettingsTest, AllAppsListsTheRulesWithoutCaptions) {
  MappingHost host;
  MappingSettings& page = host.page;
  // Without this the checks for hidden parts would prove nothing: isVisible() is false for a child
  // of a window that is not shown.
  page.show();
  EXPECT_EQ(page.scopeToggle()->accessibleName(), "Key mappings for all apps");
  EXPECT_TRUE(page.scopeToggle()->isChecked());
  EXPECT_FALSE(page.statusLine()->isVisible());
  EXPECT_FALSE(page.modifierGroup()->isExpanded());
  ASSERT_EQ(page.visibleRows().size(), host.config.rules.size());
  for (MappingRuleRow* row : page.visibleRows()) EXPECT_FALSE(row->captionLabel()->isVisible());
  EXPECT_FALSE(page.emptyText()->isVisible());
  EXPECT_EQ(viewtest::unnamedControls(page), QStringList());

  // The click travels through the write callback, so the host's own configuration shows the
  // change.
  QTest::mouseClick(page.scopeToggle(), Qt::LeftButton);
  EXPECT_FALSE(host.config.mappingsOn);
}

TEST(MappingSettingsTest, SearchKeepsTheOrderAndSaysWhenNothingMatches) {
  MappingHost host;
  MappingSettings& page = host.page;
  page.show();
  search(page, "show desktop");
  EXPECT_EQ(visibleIDs(page), std::vector<std::string>{"showDesktop"});
  search(page, "cmd + c");
  // Both rules play Cmd+C, and they must come in the order of the full list, not by how well they
  // match.
  EXPECT_EQ(visibleIDs(page), (std::vector<std::string>{"default.8", "copyInsert"}));
  search(page, "cmdc");
  EXPECT_TRUE(page.visibleRows().empty());
  EXPECT_TRUE(page.emptyText()->isVisible());
  // Only spaces count as no search, so the full list returns after the empty result above.
  search(page, "   ");
  EXPECT_EQ(page.visibleRows().size(), host.config.rules.size());
  EXPECT_EQ(host.writes, 0) << "the search is never stored";
}

TEST(MappingSettingsTest, EmptyRuleListSaysSo) {
  MappingHost host;
  host.config.rules.clear();
  // The list was emptied behind the page's back; until it is presented, the page still has the old
  // rows.
  host.present();
  host.page.show();
  EXPECT_TRUE(host.page.emptyText()->isVisible());
  // A list with no rules and a search with no match share this one text.
  EXPECT_EQ(host.page.emptyText()->text(), "No matching mappings");
}

TEST(MappingSettingsTest, SwitchingAnInheritedRuleOffMakesItTheScopesOwn) {
  MappingHost host;
  // An app with no keyboard kind: the scope is this app on all keyboards.
  host.scope = {kMappingSettingsEditorApp, std::nullopt};
  host.present();
  MappingSettings& page = host.page;
  page.show();
  MappingRuleRow* paste = page.row("default.9");
  ASSERT_TRUE(paste);
  EXPECT_EQ(paste->captionLabel()->text(), "From All apps");
  QTest::mouseClick(paste->enabledToggle(), Qt::LeftButton);
  // The profile holds only what the scope has of its own, so one rule here means that the others
  // are still inherited.
  const std::vector<Mapping> local = host.config.profile(host.scope).rules;
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].id, "default.9");
  EXPECT_FALSE(local[0].enabled);
  EXPECT_TRUE(host.config.rules[1].enabled) << "all apps keep the rule";

  // The click stored a configuration and the page was presented again, so the row is looked up
  // anew instead of keeping the old pointer.
  paste = page.row("default.9");
  ASSERT_TRUE(paste);
  EXPECT_EQ(visibleIDs(page).front(), "default.9") << "the scope's own rules come first";
  EXPECT_EQ(paste->captionLabel()->text(), "This app");
  EXPECT_FALSE(paste->enabledToggle()->isChecked());
}

TEST(MappingSettingsTest, ExcludedApplicationShowsWhyItsRulesDoNotApply) {
  MappingHost host;
  host.scope = {kMappingSettingsEditorApp, std::nullopt};
  host.present();
  MappingSettings& page = host.page;
  page.show();
  EXPECT_EQ(page.scopeToggle()->accessibleName(), "Key mappings for this app");
  // In an app's scope the switch adds the app to the excluded list.
  QTest::mouseClick(page.scopeToggle(), Qt::LeftButton);
  EXPECT_EQ(host.config.excludedApps.back(), kMappingSettingsEditorApp);
  EXPECT_FALSE(page.scopeToggle()->isChecked());
  EXPECT_EQ(page.statusLine()->text(),
            "Mappings are off for this app. Turn them on above to use these rules.");

  // The same app, now on external keyboards only. The exclusion belongs to the app on all
  // keyboards, so here the switch is off, disabled, and explained by the status line.
  host.scope.kind = KeyboardKind::external;
  host.present();
  EXPECT_EQ(page.scopeToggle()->accessibleName(), "Key mappings for this keyboard scope");
  EXPECT_FALSE(page.scopeToggle()->isEnabled());
  EXPECT_EQ(page.statusLine()->text(), "This app is excluded in All keyboards.");
}

TEST(MappingSettingsTest, ModifierColumnsSwapRolesAndAScopeCanInheritAgain) {
  MappingHost host;
  MappingSettings& page = host.page;
  page.show();
  // The group starts folded, so its pickers are not visible until the header is clicked.
  QTest::mouseClick(page.modifierGroup()->header(), Qt::LeftButton);
  ASSERT_TRUE(page.modifierPicker(0)->isVisible());
  EXPECT_EQ(page.modifierName(2)->text(), "Command");
  EXPECT_FALSE(page.inheritModifiersButton()->isVisible());
  // Item 2 is Command and item 3, used further down, is Shift: the same places these keys have
  // among the columns.
  choose(*page.modifierPicker(0), 2);  // Control plays Command
  EXPECT_EQ(host.config.modifierLayout->role(ModifierKey::control), ModifierKey::command);
  // Command took over the role that Control gave up.
  EXPECT_EQ(page.modifierPicker(2)->currentText(), "Control");

  // From all apps to one keyboard kind, which inherits the swap made above until it gets a layout
  // of its own.
  host.scope = {std::nullopt, KeyboardKind::external};
  host.keycaps = KeyboardKeycaps::windows;
  host.present();
  EXPECT_EQ(page.modifierName(2)->text(), "Win");
  choose(*page.modifierPicker(1), 3);  // Alt plays Shift
  // The button has a purpose only now that the scope has its own layout to give up.
  EXPECT_TRUE(page.inheritModifiersButton()->isVisible());
  QTest::mouseClick(page.inheritModifiersButton(), Qt::LeftButton);
  // The layout was all this profile held, so dropping it removes the stored profiles altogether.
  EXPECT_FALSE(host.config.deviceProfiles);
  // The inherited layout swaps only Control and Command, so Alt plays its own role again. Roles
  // keep the name Option even where the key itself reads Alt.
  EXPECT_EQ(page.modifierPicker(1)->currentText(), "Option");
}

TEST(MappingSettingsTest, AddMappingNeedsANameAndSavesWithReturn) {
  MappingHost host;
  MappingSettings& page = host.page;
  page.show();
  QTest::mouseClick(page.addButton(), Qt::LeftButton);
  RuleEditor* editor = page.editor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->titleLabel()->text(), "Add mapping");
  EXPECT_EQ(editor->captionLabel()->text(), "Applies to all apps");
  // A new rule starts without a name, so the editor opens with this problem and with Save
  // disabled.
  EXPECT_EQ(editor->issueLabel()->text(), "Give this mapping a name.");
  EXPECT_FALSE(editor->saveButton()->isEnabled());
  EXPECT_FALSE(editor->removeButton()->isVisible());
  // Return must respect the same condition as the disabled Save button.
  QTest::keyClick(editor->nameField(), Qt::Key_Return);
  EXPECT_EQ(host.writes, 0) << "nothing is stored while the rule has a problem";

  QTest::keyClicks(editor->nameField(), "  Bold  ");
  // The input starts as plain A, so holding Command is all it takes to make Cmd+A.
  QTest::mouseClick(editor->inputPicker()->modifierButton(3), Qt::LeftButton);  // Cmd+A
  ASSERT_TRUE(editor->saveButton()->isEnabled());
  // With the problems solved, the same key that did nothing above saves and closes the editor.
  QTest::keyClick(editor->nameField(), Qt::Key_Return);
  EXPECT_FALSE(page.editor());
  const Mapping& added = host.config.rules.back();
  EXPECT_EQ(added.id, "new-1");
  // The spaces typed around the name are not stored.
  EXPECT_EQ(added.title, "Bold");
  EXPECT_EQ(added.input, (Shortcut{0, Modifiers::command}));
  // The test never touched the output, so this is what a new mapping starts with.
  EXPECT_EQ(added.output, MappingOutput(Shortcut{11, {}}));
  EXPECT_EQ(visibleIDs(page).back(), "new-1");
}

TEST(MappingSettingsTest, EditorChecksClashesAndReservedInputs) {
  MappingHost host;
  MappingSettings& page = host.page;
  page.show();
  // Opens the same editor as the Add button, without a click.
  page.addMapping();
  RuleEditor& editor = *page.editor();
  QTest::keyClicks(editor.nameField(), "Mine");
  // Ctrl+A is the input of the default rule Select all, which makes this a clash.
  QTest::mouseClick(editor.inputPicker()->modifierButton(0), Qt::LeftButton);  // Ctrl+A
  EXPECT_EQ(editor.issueLabel()->text(),
            "This input is already assigned to \u201CSelect all\u201D.");
  // The buttons are toggles: a second click lets go of Ctrl before Cmd is held.
  QTest::mouseClick(editor.inputPicker()->modifierButton(0), Qt::LeftButton);
  QTest::mouseClick(editor.inputPicker()->modifierButton(3), Qt::LeftButton);  // Cmd+A
  // Builds Cmd+A as the output too. A rule that plays its own input would change nothing, so the
  // editor asks for another output.
  QTest::mouseClick(editor.outputPicker()->modifierButton(3), Qt::LeftButton);
  choose(*editor.outputPicker()->keyMenu(), editor.outputPicker()->keyMenu()->findText("A"));
  EXPECT_EQ(editor.issueLabel()->text(), "Choose a different output key or shortcut.");

  // Segment 1 is Show Desktop and segment 0 a shortcut. Show Desktop cannot equal the input, so
  // the message goes away.
  QTest::mouseClick(editor.outputKind()->segment(1), Qt::LeftButton);
  EXPECT_TRUE(editor.draft().output.isShowDesktop());
  EXPECT_TRUE(editor.showDesktopNote()->isVisible());
  EXPECT_FALSE(editor.issueLabel()->isVisible());
  QTest::mouseClick(editor.outputKind()->segment(0), Qt::LeftButton);
  EXPECT_EQ(editor.draft().output, MappingOutput(Shortcut{0, Modifiers::command}))
      << "the output chosen in this sheet comes back";
  // Escape closes the editor and drops the draft, so no write may follow.
  QTest::keyClick(&editor, Qt::Key_Escape);
  EXPECT_FALSE(page.editor());
  EXPECT_EQ(host.writes, 0);
}

TEST(MappingSettingsTest, InheritedRuleSavedInAScopeIsAnOverrideUntilRemoved) {
  MappingHost host;
  // The narrowest kind of scope: one app on one kind of keyboard.
  host.scope = {kMappingSettingsEditorApp, KeyboardKind::builtIn};
  host.present();
  MappingSettings& page = host.page;
  page.show();
  QTest::mouseClick(page.row("default.7")->editButton(), Qt::LeftButton);
  RuleEditor* editor = page.editor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->titleLabel()->text(), "Edit mapping");
  // There is nothing to remove yet, as the rule is still inherited.
  EXPECT_FALSE(editor->removeButton()->isVisible());
  // Saving without a change is enough to make the rule the scope's own.
  QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
  EXPECT_EQ(host.config.profile(host.scope).rules.size(), 1u);
  EXPECT_EQ(page.row("default.7")->captionLabel()->text(), "Built-in keyboard");

  // The row's other button leads to the same editor. The row is looked up again because saving
  // presented the page anew.
  QTest::mouseClick(page.row("default.7")->openButton(), Qt::LeftButton);
  editor = page.editor();
  ASSERT_TRUE(editor->removeButton()->isVisible());
  EXPECT_EQ(editor->removeButton()->text(), "Remove override");
  QTest::mouseClick(editor->removeButton(), Qt::LeftButton);
  // The override was the only thing stored for this scope, so the whole profile goes with it.
  EXPECT_FALSE(host.config.deviceProfiles);
  EXPECT_EQ(page.row("default.7")->captionLabel()->text(), "Inherited");
}

TEST(MappingSettingsTest, ReservedInputsAreMarkedInTheTable) {
  MappingHost host;
  // This input is reserved on the Mac keycaps the host starts with, so its row carries the
  // warning; Copy, checked below as default.8, has none.
  host.config.rules.push_back({.id = "tab",
                               .title = "Next app",
                               .input = {48, Modifiers::option},
                               .output = Shortcut{48, Modifiers::command}});
  host.present();
  host.page.show();
  EXPECT_TRUE(host.page.row("tab")->warningLabel()->isVisible());
  EXPECT_FALSE(host.page.row("default.8")->warningLabel()->isVisible());
}


// The same rules shown for another keyboard: every input reads that keyboard's key names, in
// either direction, with nothing else of the rules changed.
TEST(MappingSettingsTest, AnotherKeyboardRedrawsEveryInputWithItsKeyNames) {
  struct Change {
    const char* name;
    KeyboardKeycaps from;
    KeyboardKeycaps to;
  };
  const Change changes[] = {{"mac to windows", KeyboardKeycaps::mac, KeyboardKeycaps::windows},
                            {"windows to mac", KeyboardKeycaps::windows, KeyboardKeycaps::mac},
                            {"shared to mac", KeyboardKeycaps::shared, KeyboardKeycaps::mac}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    MappingHost host;
    host.keycaps = change.from;
    host.present();
    host.page.show();
    host.keycaps = change.to;
    // Only the keycaps differ from the last presentation. A page that kept rows whose rules are
    // equal would go on showing the old key names.
    host.present();
    ASSERT_EQ(host.page.visibleRows().size(), host.config.rules.size());
    for (MappingRuleRow* row : host.page.visibleRows()) {
      SCOPED_TRACE(row->row().rule.id);
      std::string names;
      // Joined with single spaces, as the chord's labels are below, so a failure prints two
      // readable strings.
      for (const std::string& name : row->row().rule.input.labels(change.to)) {
        names += (names.empty() ? "" : " ") + name;
      }
      EXPECT_EQ(row->inputChord()->labels().join(' ').toStdString(), names);
    }
  }
}
TEST(MappingSettingsScreenshotTest, Page) {
  for (Appearance appearance : viewtest::kAppearances) {
    MappingHost all;
    // Eight rules keep the picture short.
    all.config.rules.resize(8);
    all.present();
    viewtest::saveScreenshot(all.page, "mappings-all-apps", appearance, kMappingSettingsPageWidth);

    // One picture for several states at once: a rule and a modifier layout of the app's own,
    // Windows keycaps, a reserved input and the app excluded.
    MappingHost scoped;
    scoped.scope = {kMappingSettingsEditorApp, std::nullopt};
    scoped.keycaps = KeyboardKeycaps::windows;
    scoped.config.rules.resize(6);
    scoped.config.rules.push_back({.id = "tab",
                                   .title = "Next app",
                                   .input = {48, Modifiers::option},
                                   .output = Shortcut{48, Modifiers::command}});
    scoped.config = switchingRule(scoped.config, scoped.scope, scoped.config.rules[1], false);
    scoped.config = choosingModifierRole(scoped.config, scoped.config, scoped.scope,
                                         ModifierKey::control, ModifierKey::command);
    scoped.config.excludedApps.push_back(kMappingSettingsEditorApp);
    // The changes above were made directly in the configuration, so presenting once at the end is
    // enough.
    scoped.present();
    scoped.page.modifierGroup()->setExpanded(true);
    viewtest::saveScreenshot(scoped.page, "mappings-app-excluded-reserved", appearance,
                             kMappingSettingsPageWidth);

    MappingHost empty;
    empty.config.rules.clear();
    empty.present();
    viewtest::saveScreenshot(empty.page, "mappings-empty", appearance, kMappingSettingsPageWidth);

    MappingHost nothing;
    nothing.page.show();
    search(nothing.page, "zzz");
    viewtest::saveScreenshot(nothing.page, "mappings-search-no-match", appearance,
                             kMappingSettingsPageWidth);

    MappingHost editing;
    editing.page.show();
    editing.page.addMapping();
    // Ctrl is held but no name typed, so the picture shows the editor with a message and Save
    // disabled.
    QTest::mouseClick(editing.page.editor()->inputPicker()->modifierButton(0), Qt::LeftButton);
    viewtest::saveScreenshot(*editing.page.editor(), "rule-editor-add-validation", appearance);
    QTest::keyClicks(editing.page.editor()->nameField(), "Switch apps");
    // Lets go of Ctrl and holds the second modifier instead; with Tab chosen next, the input
    // becomes a reserved one.
    QTest::mouseClick(editing.page.editor()->inputPicker()->modifierButton(0), Qt::LeftButton);
    QTest::mouseClick(editing.page.editor()->inputPicker()->modifierButton(1), Qt::LeftButton);
    editing.page.editor()->inputPicker()->keyMenu()->setCurrentIndex(
        editing.page.editor()->inputPicker()->keyMenu()->findText("Tab"));
    // QComboBox emits activated() only when a user picks an item. Setting the index from code does
    // not, so the signal is sent by hand to make the picker take the key.
    Q_EMIT editing.page.editor()->inputPicker()->keyMenu()->activated(
        editing.page.editor()->inputPicker()->keyMenu()->currentIndex());
    viewtest::saveScreenshot(*editing.page.editor(), "rule-editor-reserved", appearance);
    // Closes the editor before its host goes out of scope.
    editing.page.editor()->reject();

    MappingHost overriding;
    overriding.scope = {kMappingSettingsEditorApp, KeyboardKind::builtIn};
    // The rule is on already, but switching it on in this scope still gives the scope its own
    // copy, which is opened below as the profile's first rule.
    overriding.config = switchingRule(overriding.config, overriding.scope,
                                      overriding.config.rules[0], true);
    overriding.present();
    overriding.page.show();
    Mapping desktop = overriding.config.rules.back();
    overriding.page.openEditor(overriding.config.profile(overriding.scope).rules[0]);
    viewtest::saveScreenshot(*overriding.page.editor(), "rule-editor-override", appearance);
    overriding.page.editor()->reject();
    (void)desktop;
  }
}

// The longest names the key menus show: Forward Delete on Mac keycaps, a keypad key on a PC's.
TEST(MappingSettingsScreenshotTest, TheRuleEditorOnTheLongestKeys) {
  const Modifiers all{Modifiers::control, Modifiers::option, Modifiers::shift, Modifiers::command};
  for (Appearance appearance : viewtest::kAppearances) {
    // Set before the page and the editor are built.
    viewtest::setAppearance(appearance);
    MappingHost host;
    host.keycaps = KeyboardKeycaps::windows;
    // With all four modifiers held as well, both chords are as wide as these keys can make them.
    host.config.rules = {{.id = "longest",
                          .title = "Longest keys",
                          .input = {76, all},
                          .output = Shortcut{117, all}}};
    host.present();
    host.page.show();
    host.page.openEditor(host.config.rules[0]);
    viewtest::saveScreenshot(*host.page.editor(), "rule-editor-longest-keys", appearance);
    host.page.editor()->reject();
  }
  // The appearance belongs to the whole application, so light is put back for the tests that
  // follow.
  viewtest::setAppearance(Appearance::light);
}

// Far longer than the title column is wide, so it has to be cut.
const std::string kLongTitle =
    "Move the insertion point to the start of the current paragraph and select everything "
    "up to the next heading";
// Text that runs from right to left.
const std::string kHebrewTitle = "\u05DE\u05E2\u05D1\u05E8 \u05DC\u05EA\u05D7\u05D9\u05DC\u05EA "
                                 "\u05D4\u05E9\u05D5\u05E8\u05D4";

// The leftmost input chord of a row: the input column.
QRect inputColumn(MappingRuleRow& row) {
  QRect left;
  // The kit's views have no meta-object of their own: found as widgets, then told apart.
  for (QWidget* found : row.findChildren<QWidget*>()) {
    auto* chord = dynamic_cast<ChordView*>(found);
    // A hidden chord takes no part, as its position says nothing about the column.
    if (!chord || !chord->isVisible()) continue;
    // Mapped to the row, because positions within different parents cannot be compared.
    const QRect placed(chord->mapTo(&row, QPoint(0, 0)), chord->size());
    // The output is a chord view too but lies further right, so the smallest left edge is the
    // input's. A row with no visible chord yields a null rectangle.
    if (left.isNull() || placed.left() < left.left()) left = placed;
  }
  return left;
}

TEST(MappingSettingsTest, LongTitlesAreCutWithAGapBeforeTheInputColumn) {
  MappingHost host;
  host.config.rules.resize(2);
  host.config.rules[0].title = kLongTitle;
  host.config.rules[1].title = kHebrewTitle;
  host.present();
  host.page.resize(kMappingSettingsPageWidth, host.page.sizeHint().height());
  host.page.show();
  // Lets the layout settle before positions are read.
  QApplication::processEvents();
  const int width = host.page.minimumSizeHint().width();
  // If the page needed more than this width, the resize above would not have held and the gap
  // below would be measured at another size.
  ASSERT_LE(width, kMappingSettingsPageWidth);

  MappingRuleRow* row = host.page.row(host.config.rules[0].id);
  ASSERT_NE(row, nullptr);
  ElidedText* title = row->titleLabel();
  EXPECT_TRUE(title->isElided());
  // The ellipsis character, which marks the cut.
  EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026)));
  const QRect titleBox(title->mapTo(row, QPoint(0, 0)), title->size());
  // QRect::right() is the last pixel inside the box: a title that starts at 10 and is 100 wide
  // ends at 109, so an input column from 121 on passes.
  EXPECT_GE(inputColumn(*row).left() - titleBox.right(), 12) << "room before the input column";
  // The name read to assistive tools stays whole although the visible title is cut.
  EXPECT_EQ(row->openButton()->accessibleName(), QString::fromStdString(kLongTitle));

  // Twice the text must not widen the page: its minimum width may not follow the length of a
  // title.
  host.config.rules[0].title += host.config.rules[0].title;
  host.present();
  EXPECT_EQ(host.page.minimumSizeHint().width(), width) << "the page keeps its width";
}

TEST(MappingSettingsTest, TheRuleEditorKeepsItsControlsInPlaceAsItsMessageComesAndGoes) {
  MappingHost host;
  host.page.show();
  host.page.addMapping();
  RuleEditor& editor = *host.page.editor();
  editor.show();
  QApplication::processEvents();
  // Collects the editor's size and where its main controls lie, in the editor's own coordinates,
  // so a resize or a shift by one pixel makes two lists differ.
  const auto places = [&editor] {
    std::vector<QRect> rects{QRect(QPoint(), editor.size())};
    for (QWidget* control : {static_cast<QWidget*>(editor.saveButton()),
                             static_cast<QWidget*>(editor.cancelButton()),
                             static_cast<QWidget*>(editor.outputPicker()),
                             static_cast<QWidget*>(editor.nameField())}) {
      rects.emplace_back(control->mapTo(&editor, QPoint(0, 0)), control->size());
    }
    return rects;
  };
  // The missing name puts the message on show from the start, which gives the positions to compare
  // with.
  ASSERT_TRUE(editor.issueLabel()->isVisible());
  const std::vector<QRect> withMessage = places();

  QTest::keyClicks(editor.nameField(), "Bold");
  QTest::mouseClick(editor.inputPicker()->modifierButton(3), Qt::LeftButton);  // Cmd+A
  // Layout changes arrive as posted events and must be delivered before the positions are read.
  QApplication::processEvents();
  ASSERT_FALSE(editor.issueLabel()->isVisible());
  // The room of the message has to stay while it is hidden; otherwise the editor would shrink or
  // the controls would move.
  EXPECT_EQ(places(), withMessage);

  // Lets go of Cmd, then holds Ctrl, which turns the input into the one Select all uses.
  QTest::mouseClick(editor.inputPicker()->modifierButton(3), Qt::LeftButton);
  QTest::mouseClick(editor.inputPicker()->modifierButton(0), Qt::LeftButton);  // Ctrl+A: a clash
  QApplication::processEvents();
  ASSERT_TRUE(editor.issueLabel()->isVisible());
  EXPECT_EQ(places(), withMessage);
  editor.reject();
}

TEST(MappingSettingsScreenshotTest, LongAndRightToLeftTitles) {
  for (Appearance appearance : viewtest::kAppearances) {
    MappingHost host;
    host.config.rules.resize(4);
    host.config.rules[0].title = kLongTitle;
    host.config.rules[1].title = kHebrewTitle;
    // Both directions in one title, long enough to be cut.
    host.config.rules[2].title = kHebrewTitle + " " + kLongTitle;
    host.present();
    viewtest::saveScreenshot(host.page, "mappings-long-titles", appearance,
                             kMappingSettingsPageWidth);
  }
}

}  // namespace
}  // namespace tarnwick
