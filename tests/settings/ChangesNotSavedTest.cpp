// A change that cannot be saved is undone, and told on the page where it was made within a
// second, by a notice that moves nothing and comes nowhere near the pointer; the overview tells
// it under its heading. Every page that writes settings, on the real settings file in a folder
// that refuses new files (as an immutable one does), in virtual time.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "settings/WindowOnSettingsFile.h"
#include "support/faults/SystemFaults.h"
#include "views/ViewTestSupport.h"
#include "views/app/SettingsWindow.h"
#include "views/pages/MappingRuleRow.h"
#include "views/pages/MappingSettings.h"
#include "views/pages/Overview.h"
#include "views/settings/ContentView.h"
#include "views/settings/UnsavedChangeNotice.h"

namespace tarnwick {
namespace {

constexpr const char* kNotSaved =
    "Your last change could not be saved. The settings saved before it are in use.";
constexpr const char* kRefusingFolder = "openwrite:app.tarnwick.mac.ini.tmp-:*:EPERM";

// A few applications and a mouse on USB, whose pointer tuning is journaled before it is applied.
constexpr const char* kWithAMouse = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "visibleFrame": [0, 70, 1512, 879]}],
  "applications": [
    {"pid": 310, "bundle": "com.apple.finder", "name": "Finder"},
    {"pid": 420, "bundle": "com.apple.Safari", "name": "Safari"}
  ],
  "front": 420,
  "mice": [{"name": "Mouse", "transport": "usb"}]
})";

QAbstractButton* controlNamed(QWidget& page, const QString& name) {
  for (auto* button : page.findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == name && button->isVisible()) return button;
  }
  return nullptr;
}

Configuration linearPointer() {
  Configuration config;
  MouseOptions mouse = config.mouse();
  mouse.pointerMode = PointerMode::linear;
  config.setMouse(mouse);
  return config;
}

struct NotSavedCase {
  const char* name;
  Section page;
  const char* control;  // its accessible name
  Configuration saved;  // what the settings file holds
  // A rule's switch scrolled to the window's foot, where the notice would come.
  bool atTheFoot = false;
  const char* screenshot = nullptr;
};

// The settings window on the case's page, the settings file holding the case's configuration.
class ChangesNotSavedWindow : public WindowOnSettingsFile {
 public:
  explicit ChangesNotSavedWindow(const NotSavedCase& c) : WindowOnSettingsFile(kWithAMouse) {
    world.model().setConfig(c.saved);
    world.advance(std::chrono::seconds(1));
    open(c.page);
  }
  ContentView& content() { return *window->content(); }
};

// Scrolls the page so that the control's centre is 20 points above the page area's foot.
void bringToTheFoot(ChangesNotSavedWindow& shown, QWidget& control) {
  QScrollArea* area = shown.content().pageArea();
  const int y = control.mapTo(area->widget(), control.rect().center()).y();
  area->verticalScrollBar()->setValue(y - (area->viewport()->height() - 20));
  shown.settle();
}

TEST(ChangesNotSavedTest, EachPageTellsItsOwnChangeWithinASecondAwayFromThePointer) {
  const NotSavedCase cases[] = {
      {"Key mappings, a rule's switch", Section::mappings, "Enable Select all", {}},
      {"Key mappings, a rule's switch at the window's foot", Section::mappings, "Enable Redo", {},
       true, "window-mappings-not-saved-foot"},
      {"Mouse, its switch", Section::mouse, "Enable Mouse", {}, false, "window-mouse-not-saved"},
      // The tuning's journal is saved before the mouse is touched: that write fails first.
      {"Mouse, its switch with linear tracking", Section::mouse, "Enable Mouse", linearPointer()},
      {"Window switcher", Section::switcher, "Window switcher", {}},
      {"Window snapping", Section::snapping, "Window snapping", {}},
      {"Clipboard history", Section::clipboard, "Save clipboard history", {}},
      {"Preferences", Section::preferences, "Pause all behaviors", {}},
      {"Overview", Section::overview, "Enable Mouse", {}},
  };
  for (const NotSavedCase& c : cases) {
    for (Appearance appearance : viewtest::kAppearances) {
      if (!c.screenshot && appearance == Appearance::dark) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + viewtest::appearanceName(appearance));
      viewtest::setAppearance(appearance);
      ChangesNotSavedWindow shown(c);
      QWidget* page = shown.content().page();
      QAbstractButton* control = controlNamed(*page, c.control);
      ASSERT_NE(control, nullptr);
      if (c.atTheFoot) bringToTheFoot(shown, *control);
      const QPoint at = shown.centreOf(*control);
      ASSERT_EQ(shown.window->childAt(at), control);
      const Configuration before = shown.world.model().config();

      test_support::FaultRules refusing(kRefusingFolder);
      shown.clickAt(at);
      shown.world.advance(std::chrono::seconds(1));
      shown.settle();

      EXPECT_EQ(shown.world.model().config(), before) << "undone";
      EXPECT_EQ(shown.centreOf(*control), at) << "the control moved";
      EXPECT_EQ(shown.window->childAt(at), control) << "something came under the pointer";
      UnsavedChangeNotice* notice = shown.content().unsavedChangeNotice();
      if (c.page == Section::overview) {
        EXPECT_FALSE(notice->isVisible()) << "the overview says it under its heading";
        EXPECT_TRUE(dynamic_cast<Overview&>(*page).configurationBanner()->isVisible());
        continue;
      }
      ASSERT_TRUE(notice->isVisible());
      EXPECT_EQ(notice->message()->text(), kNotSaved);
      EXPECT_EQ(notice->message()->textFormat(), Qt::PlainText);
      EXPECT_EQ(notice->accessibleName(), kNotSaved);
      EXPECT_EQ(notice->dismissButton()->accessibleName(), "Dismiss settings message");
      const QRect area = shown.content().pageArea()->geometry();
      EXPECT_TRUE(area.contains(notice->geometry())) << "within the page area";
      EXPECT_EQ(notice->geometry().top() < area.center().y(), c.atTheFoot)
          << "at the foot, unless the pointer rests there";
      if (c.screenshot) viewtest::saveWindowScreenshot(*shown.window, c.screenshot, appearance);

      QAbstractButton* dismiss = notice->dismissButton();
      shown.clickAt(shown.centreOf(*dismiss));
      EXPECT_FALSE(notice->isVisible());
      EXPECT_EQ(shown.centreOf(*control), at) << "dismissed, it moves nothing either";
    }
  }
  viewtest::setAppearance(Appearance::light);
}

}  // namespace
}  // namespace tarnwick
