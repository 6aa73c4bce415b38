// The feature pages end to end on the simulated desktop: what a person sets on a page reaches the
// engines through the application model, and the applications of the world receive the result.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "platform/EventFlags.h"
#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimDesktop.h"
#include "services/clipboard/ClipboardHistory.h"
#include "services/input/InputEngine.h"
#include "services/switcher/WindowSwitcher.h"
#include "settings/SettingsWorld.h"
#include "support/FakeSwitcherPanels.h"
#include "support/KeyCodes.h"
#include "views/editors/ModifierButton.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/ElidedText.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Toggle.h"
#include "views/pages/ClipboardSettings.h"
#include "views/pages/MappingSettings.h"
#include "views/pages/MouseSettings.h"
#include "views/pages/RuleEditor.h"
#include "views/pages/SwitcherSettings.h"
#include "views/pages/WheelTestPad.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kEditor = 42, kBrowser = 43;
using namespace test_support::keys;
constexpr std::size_t kControlButton = 0, kOptionButton = 1, kCommandButton = 3;

// One display, an editor in front with two windows and a browser with one, a PC keyboard and a
// mouse on USB.
constexpr const char* kWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 25, 1440, 875]}],
  "applications": [
    {"pid": 42, "bundle": "com.example.Editor", "name": "Editor",
     "windows": [{"number": 7, "title": "Notes", "frame": [200, 150, 600, 400]},
                 {"number": 8, "title": "Draft", "frame": [260, 210, 600, 400]}]},
    {"pid": 43, "bundle": "com.example.Browser", "name": "Browser",
     "windows": [{"number": 9, "title": "Start page", "frame": [100, 100, 900, 600]}]}
  ],
  "front": 42,
  "keyboards": [{"name": "PC Keyboard", "transport": "usb", "vendor": 1133}],
  "mice": [{"name": "Mouse", "transport": "usb"}],
  "pointer": [400, 300]
})";

class FeaturePagesEndToEndTest : public ::testing::Test {
 protected:
  FeaturePagesEndToEndTest() { keyboard = world.desktop().keyboards().at(0).registryID; }

  template <class Page>
  void show(Page& page) {
    page.resize(706, 1100);
    page.show();
    world.settle();
  }
  void bringToFront(std::int32_t pid) {
    world.desktop().setFrontApplication(pid);
    world.settle();
  }
  void type(std::uint16_t key, const std::vector<std::uint16_t>& modifiers) {
    world.desktop().input().typeShortcut(keyboard, key, modifiers);
    world.settle();
  }
  // The shortcuts an application received, as (key, modifier flags).
  std::vector<std::pair<std::uint16_t, std::uint64_t>> shortcuts(std::int32_t pid) {
    std::vector<std::pair<std::uint16_t, std::uint64_t>> found;
    for (const auto& stroke : world.desktop().eventTaps().received(pid).shortcuts())
      found.emplace_back(stroke.key, stroke.modifiers);
    return found;
  }

  SettingsWorld world{{.accessibility = true, .screenRecording = true}, kWorld};
  std::uint64_t keyboard = 0;
};

// Chooses an item of a pop-up by its text, in its open list, as the person would.
void choose(QComboBox& picker, const QString& text) {
  const int index = picker.findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  picker.showPopup();
  QAbstractItemView* list = picker.view();
  const QModelIndex item = picker.model()->index(index, 0);
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
}

// One notch of a mouse wheel turned away from the person, over the middle of `widget`.
void turnWheelUp(QWidget& widget) {
  const QPointF at = QPointF(widget.rect().center());
  QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &event);
}

TEST_F(FeaturePagesEndToEndTest, ARuleAddedForOneApplicationChangesWhatItReceives) {
  world.model().setKeyboardAppID("com.example.Browser");
  MappingSettings page(world.model());
  show(page);

  QTest::mouseClick(page.addButton(), Qt::LeftButton);
  RuleEditor* editor = page.editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->captionLabel()->text(), "Applies to Browser");
  QTest::keyClicks(editor->nameField(), "Address bar");
  QTest::mouseClick(editor->inputPicker()->modifierButton(kControlButton), Qt::LeftButton);
  QTest::mouseClick(editor->inputPicker()->modifierButton(kOptionButton), Qt::LeftButton);
  QTest::mouseClick(editor->outputPicker()->modifierButton(kCommandButton), Qt::LeftButton);
  choose(*editor->outputPicker()->keyMenu(), "L");
  ASSERT_TRUE(editor->saveButton()->isEnabled()) << editor->issueLabel()->text().toStdString();
  QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
  world.settle();
  ASSERT_EQ(page.editor(), nullptr);

  // Control+Option+A on the PC keyboard: Command+L in the browser, itself in the editor.
  type(kA, {kLeftControl, kLeftOption});
  bringToFront(kBrowser);
  type(kA, {kLeftControl, kLeftOption});
  using Strokes = std::vector<std::pair<std::uint16_t, std::uint64_t>>;
  EXPECT_EQ(shortcuts(kEditor), (Strokes{{kA, EventFlag::control | EventFlag::option}}));
  EXPECT_EQ(shortcuts(kBrowser), (Strokes{{kL, EventFlag::command}}));
  EXPECT_TRUE(world.desktop().eventTaps().received(kBrowser).faults.empty());
}

TEST_F(FeaturePagesEndToEndTest, AWheelDirectionChangedOnTheMousePageReachesThePadAndTheApplication) {
  MouseSettings page(world.model());
  show(page);
  QTest::mouseClick(page.enableToggle(), Qt::LeftButton);
  world.settle();
  ASSERT_TRUE(world.model().config().mouse().enabled);
  const auto lastLines = [this] {
    const auto scrolls = world.desktop().eventTaps().received(kEditor).scrolls;
    return scrolls.empty() ? std::int64_t{0} : scrolls.back().lines;
  };

  // The Windows direction and three lines a notch, the defaults.
  turnWheelUp(*page.wheelTestPad());
  EXPECT_EQ(page.wheelTestPad()->readout(), "Y +3.0   X +0.0 lines");
  world.desktop().input().scrollWheel(1);
  world.settle();
  EXPECT_EQ(lastLines(), 3);

  choose(*page.verticalPicker(), "Natural");
  world.settle();
  EXPECT_EQ(world.model().config().mouse().vertical, WheelDirection::natural);
  turnWheelUp(*page.wheelTestPad());
  EXPECT_EQ(page.wheelTestPad()->readout(), "Y -3.0   X +0.0 lines");
  world.desktop().input().scrollWheel(1);
  world.settle();
  EXPECT_EQ(lastLines(), -3);
}

TEST_F(FeaturePagesEndToEndTest, TheClipboardPagesLimitTrimsTheStoredHistory) {
  ClipboardHistory& history = world.model().clipboardHistory();
  ClipboardSettings page(world.model(), history);
  show(page);
  QTest::mouseClick(page.captureToggle(), Qt::LeftButton);
  world.settle();
  ASSERT_TRUE(world.model().config().clipboard().enabled);

  for (int copy = 1; copy <= 30; ++copy) {
    world.desktop().pasteboard().copyText("copy " + std::to_string(copy), kEditor);
    world.advance(std::chrono::milliseconds(500));
  }
  ASSERT_EQ(history.entries().size(), 30u);
  EXPECT_EQ(page.savedRow()->detailLabel()->text().toStdString(),
            "30 saved items. Clearing history leaves the current system clipboard in place.");

  choose(*page.limitPicker(), "25");
  world.settle();
  EXPECT_EQ(world.model().config().clipboard().limit, 25);
  ASSERT_EQ(history.entries().size(), 25u);
  EXPECT_EQ(history.entries().front().title, "copy 30");  // the oldest went
  EXPECT_EQ(history.entries().back().title, "copy 6");
  EXPECT_EQ(page.savedRow()->detailLabel()->text().toStdString(),
            "25 saved items. Clearing history leaves the current system clipboard in place.");
}

// The line at the clipboard page's foot that names the picker's keys.
QString pickerKeysLine(QWidget& page) {
  for (QLabel* label : page.findChildren<QLabel*>()) {
    if (label->isVisible() && label->text().contains("choose a search result")) return label->text();
  }
  return {};
}

// The ignored applications' rows as they read, each with its remove button's name.
QStringList ignoredRows(ClipboardSettings& page) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList rows;
  for (QAbstractButton* button : page.ignoredAppsList()->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    QStringList texts;
    for (QWidget* child : button->parentWidget()->findChildren<QWidget*>()) {
      if (auto* text = dynamic_cast<ElidedText*>(child)) texts << text->text();
    }
    rows << texts.join(" ") + " | " + button->accessibleName();
  }
  return rows;
}

// The clipboard page names the picker's keys on the legends of the keyboard typed on, as it
// names its shortcut: a person on a PC keyboard reads the keys printed on it.
TEST_F(FeaturePagesEndToEndTest, TheClipboardPageNamesThePickersKeysOnThePCKeyboardTypedOn) {
  ClipboardSettings page(world.model(), world.model().clipboardHistory());
  show(page);
  EXPECT_EQ(pickerKeysLine(page),
            "Command\u20131 through Command\u20139 choose a search result. "
            "Option\u2013Shift\u2013Return pastes plain text.");
  type(kA, {});
  ASSERT_TRUE(world.model().detectedKeyboard());
  EXPECT_EQ(pickerKeysLine(page),
            "Win\u20131 through Win\u20139 choose a search result. Alt\u2013Shift\u2013Enter pastes "
            "plain text.");
}

// An ignored application is listed by the identifier the capture compares, not by the name the
// system gives it while it runs.
TEST_F(FeaturePagesEndToEndTest, TheClipboardPageListsAnIgnoredApplicationByItsIdentifier) {
  ClipboardSettings page(world.model(), world.model().clipboardHistory());
  show(page);
  world.desktop().applicationChooser().answerNext("/Applications/Editor.app");
  QTest::mouseClick(page.addAppButton(), Qt::LeftButton);
  world.settle();
  EXPECT_EQ(world.model().config().clipboard().excludedApps,
            std::vector<std::string>{"com.example.Editor"});
  EXPECT_EQ(ignoredRows(page), QStringList{"com.example.Editor | Remove com.example.Editor"});
}

TEST_F(FeaturePagesEndToEndTest, TheSwitcherPagesBrowseButtonOpensTheSwitcher) {
  auto panels = std::make_shared<test_support::FakeSwitcherPanels>();
  WindowSwitcher& switcher = world.model().engine().switcher();
  switcher.setPanels(panels);
  SwitcherSettings page(world.model());
  show(page);
  ASSERT_TRUE(page.openSwitcherButton()->isVisible());
  ASSERT_TRUE(page.openSwitcherButton()->isEnabled());

  QTest::mouseClick(page.openSwitcherButton(), Qt::LeftButton);
  world.settle();
  ASSERT_NE(switcher.session(), nullptr);
  EXPECT_TRUE(switcher.session()->browse);
  ASSERT_NE(panels->switcherPanel, nullptr);
  EXPECT_TRUE(panels->switcherPanel->isVisible());
  EXPECT_EQ(world.desktop().frontApplication(), kEditor) << "browsing chooses nothing by itself";
}

}  // namespace
}  // namespace tarnwick
