/*
 * Clicks through the real picker widget while the test plays the host that owns the shortcut. The
 * picker reads the value through one callback and hands back a whole changed shortcut through
 * another; what it then shows is what the host kept, not what was clicked. A change the host makes
 * on its own appears only after refresh(). Most checks therefore look at both sides, the stored
 * value and the widgets.
 */
#include "views/editors/ShortcutPicker.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include "ViewTestSupport.h"
#include "views/editors/ModifierButton.h"

namespace tarnwick {
namespace {

// A picker bound to a shortcut the test holds, as a page binds one of the configuration.
struct BoundPicker {
  // Both callbacks capture this object's address, so it must stay where it was built for as long
  // as the picker lives.
  explicit BoundPicker(Shortcut initial, KeyboardKeycaps keycaps, bool accepts = true)
      : value(initial),
        picker("Left half",
               {[this] { return value; },
                [this, accepts](const Shortcut& changed) {
                  // Counted before the decision to accept, so a refused change still shows that
                  // the picker tried to write.
                  ++writes;
                  if (accepts) value = changed;
                }},
               keycaps) {
    picker.show();
  }

  QStringList buttonTexts() const {
    QStringList texts;
    for (std::size_t i = 0; i < 4; ++i) texts << picker.modifierButton(i)->text();
    return texts;
  }
  std::vector<bool> buttonsOn() const {
    std::vector<bool> on;
    for (std::size_t i = 0; i < 4; ++i) on.push_back(picker.modifierButton(i)->isChecked());
    return on;
  }

  // Declared before the picker because members are built in this order and destroyed in reverse:
  // the callbacks can then read the value and count writes at any point of the picker's life.
  Shortcut value;
  int writes = 0;
  ShortcutPicker picker;
};

// Opens the key menu and clicks the item with this text, as a person would.
void chooseFromMenu(QComboBox& menu, const QString& text) {
  // findText gives -1 for an unknown text. The assertion leaves only this helper, so the calling
  // test runs on and its own expectations fail too.
  const int index = menu.findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  menu.showPopup();
  QAbstractItemView* list = menu.view();
  ASSERT_TRUE(list->isVisible());
  const QModelIndex item = menu.model()->index(index, 0);
  // An item scrolled out of sight has a rectangle outside the viewport, where the click would miss
  // it, so the scroll has to come before the position is worked out.
  list->scrollTo(item);
  const QPoint at = list->visualRect(item).center();
  QTest::mouseMove(list->viewport(), at);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

TEST(ShortcutPickerTest, ShowsTheBoundShortcutInTheKeycapsLegend) {
  BoundPicker bound({2, Modifiers::command}, KeyboardKeycaps::windows);
  EXPECT_EQ(bound.buttonTexts(), (QStringList{"Ctrl", "Alt", "Shift", "Win"}));
  EXPECT_EQ(bound.buttonsOn(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(bound.picker.keyMenu()->currentText(), "D");

  BoundPicker mac({51, Modifiers::option}, KeyboardKeycaps::mac);
  EXPECT_EQ(mac.buttonTexts(), (QStringList{"Ctrl", "Option", "Shift", "Cmd"}));
  EXPECT_EQ(mac.picker.keyMenu()->currentText(), "Delete ⌫");
}

TEST(ShortcutPickerTest, ClickingTheModifiersWritesTheWholeShortcut) {
  BoundPicker bound({0, {}}, KeyboardKeycaps::mac);
  // Each click starts from the value the previous one stored, so the bits add up to 15 over four
  // writes, and the second round removes them one by one. Key code 0 is a real key, A, and must
  // survive both rounds.
  for (std::size_t i = 0; i < 4; ++i) QTest::mouseClick(bound.picker.modifierButton(i), Qt::LeftButton);
  EXPECT_EQ(bound.value, (Shortcut{0, Modifiers(15)}));
  EXPECT_EQ(bound.buttonsOn(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(bound.writes, 4);
  for (std::size_t i = 0; i < 4; ++i) QTest::mouseClick(bound.picker.modifierButton(i), Qt::LeftButton);
  EXPECT_EQ(bound.value, (Shortcut{0, {}}));
  EXPECT_EQ(bound.buttonsOn(), (std::vector<bool>{false, false, false, false}));
}

TEST(ShortcutPickerTest, ChoosingAKeyFromTheMenuWritesItsCode) {
  BoundPicker bound({8, Modifiers{Modifiers::control, Modifiers::shift}}, KeyboardKeycaps::shared);
  chooseFromMenu(*bound.picker.keyMenu(), "F13");
  // Only the key code changes, from 8 to 105; Control and Shift are carried over.
  EXPECT_EQ(bound.value, (Shortcut{105, Modifiers{Modifiers::control, Modifiers::shift}}));
  EXPECT_EQ(bound.picker.keyMenu()->currentText(), "F13");
  EXPECT_FALSE(bound.picker.keyMenu()->view()->isVisible());
}

TEST(ShortcutPickerTest, TheMenuOffersAHundredKeysUnderFourHeadings) {
  BoundPicker bound({8, {}}, KeyboardKeycaps::shared);
  const QComboBox& menu = *bound.picker.keyMenu();
  int keys = 0;
  QStringList headings;
  for (int i = 0; i < menu.count(); ++i) {
    const QModelIndex index = menu.model()->index(i, 0);
    // Tells keys from other rows by whether they carry data at all, not by its value, so a key
    // whose data is 0 would still count.
    if (menu.itemData(i, Qt::UserRole).isValid()) {
      ++keys;
      EXPECT_TRUE(index.flags() & Qt::ItemIsSelectable);
    } else {
      EXPECT_FALSE(index.flags() & Qt::ItemIsSelectable);
      // Rows with neither data nor text are not headings, but like headings they must not be
      // selectable.
      if (!menu.itemText(i).isEmpty()) headings << menu.itemText(i);
    }
  }
  EXPECT_EQ(keys, 100);
  EXPECT_EQ(headings, (QStringList{"Editing and navigation", "Typing", "Function keys", "Numeric keypad"}));
  EXPECT_EQ(menu.width(), 130);
}

TEST(ShortcutPickerTest, ShowsWhatTheHostKeptWhenItRefusesAChange) {
  BoundPicker bound({8, Modifiers::command}, KeyboardKeycaps::mac, /*accepts=*/false);
  // Button 0 is Ctrl. The host counts the write but keeps Command alone, so Ctrl has to show as
  // off again although it was just clicked.
  QTest::mouseClick(bound.picker.modifierButton(0), Qt::LeftButton);
  EXPECT_EQ(bound.writes, 1);
  EXPECT_EQ(bound.buttonsOn(), (std::vector<bool>{false, false, false, true}));

  // A change the host makes itself shows after a refresh.
  bound.value = {105, Modifiers::shift};
  // The value was assigned behind the picker's back, with no callback involved, so nothing but
  // this call tells it to read again.
  bound.picker.refresh();
  EXPECT_EQ(bound.buttonsOn(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(bound.picker.keyMenu()->currentText(), "F13");
}

TEST(ShortcutPickerTest, EveryControlHasAnAccessibleName) {
  BoundPicker bound({8, Modifiers{Modifiers::option, Modifiers::command}}, KeyboardKeycaps::windows);
  EXPECT_EQ(viewtest::unnamedControls(bound.picker), QStringList());
  EXPECT_EQ(bound.picker.keyMenu()->accessibleName(), "Key");
  for (std::size_t i = 0; i < 4; ++i) {
    const ModifierButton* button = bound.picker.modifierButton(i);
    // The spoken name follows the legend, so the last button is announced as "Win" here and not by
    // its fixed id.
    EXPECT_EQ(button->accessibleName(), button->text());
    EXPECT_TRUE(button->isCheckable());  // read as selected while on
  }
}

TEST(ShortcutPickerTest, Screenshots) {
  // Saves pictures and expects nothing of them; fresh pickers are built for each appearance, so no
  // state carries over from the one before.
  for (Appearance appearance : viewtest::kAppearances) {
    BoundPicker mac({6, Modifiers{Modifiers::shift, Modifiers::command}}, KeyboardKeycaps::mac);
    viewtest::saveScreenshot(mac.picker, "shortcut-picker-mac", appearance, 360);
    BoundPicker windows({123, Modifiers{Modifiers::control, Modifiers::option}}, KeyboardKeycaps::windows);
    windows.picker.modifierButton(2)->setFocus();
    viewtest::saveScreenshot(windows.picker, "shortcut-picker-windows", appearance, 360);

    // The key menu open on its first group.
    windows.picker.keyMenu()->setCurrentIndex(windows.picker.keyMenu()->findText("Backspace"));
    windows.picker.keyMenu()->showPopup();
    // A combo box's popup is a top-level window of its own, so a picture of the picker would not
    // contain it.
    viewtest::saveWindowScreenshot(*windows.picker.keyMenu()->view()->window(), "shortcut-picker-menu",
                                   appearance);
    windows.picker.keyMenu()->hidePopup();
  }
}

}  // namespace
}  // namespace tarnwick
