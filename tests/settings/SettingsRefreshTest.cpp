// What the settings window keeps up to date as the model changes, and what it leaves alone: a page
// put away catches up when it shows again, the page the window opened on goes once the event loop
// turns, and a change that leaves the overview's keyboard as it was draws it no more.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <chrono>

#include "settings/SettingsWorld.h"
#include "support/EventLoopWaits.h"
#include "views/pages/AccessSetup.h"
#include "views/pages/KeyboardPreview.h"
#include "views/pages/MouseSettings.h"
#include "views/pages/Overview.h"
#include "views/pages/OverviewModel.h"
#include "views/settings/ContentView.h"

namespace tarnwick {
namespace {

void setTrackingSpeed(AppModel& model, double speed) {
  Configuration config = model.config();
  MouseOptions mouse = config.mouse();
  mouse.pointerMode = PointerMode::accelerated;
  mouse.trackingSpeed = speed;
  config.setMouse(mouse);
  model.setConfig(config);
}

QString speedText(double speed) { return QLocale().toString(speed, 'f', 2); }

template <class Page>
int pagesAlive() {
  int count = 0;
  for (QWidget* widget : QApplication::allWidgets()) count += dynamic_cast<Page*>(widget) ? 1 : 0;
  return count;
}

// Counts the paint events a widget receives.
class Paints : public QObject {
 public:
  explicit Paints(QWidget& widget) { widget.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

TEST(SettingsRefreshTest, APagePutAwayCatchesUpWhenItShowsAgain) {
  SettingsWorld world;
  MouseSettings page(world.model());
  setTrackingSpeed(world.model(), 1.25);
  EXPECT_EQ(page.speedText()->text(), speedText(1.25)) << "a page not shown yet follows the model";

  page.showTab(MouseTab::pointer);
  page.show();
  page.hide();
  for (double speed : {1.5, 2.0, 2.75}) setTrackingSpeed(world.model(), speed);
  world.settle();
  EXPECT_EQ(page.speedText()->text(), speedText(1.25)) << "a page put away is left alone";

  page.show();
  EXPECT_EQ(page.speedText()->text(), speedText(2.75)) << "and shows the model as it shows again";
  setTrackingSpeed(world.model(), 0.5);
  EXPECT_EQ(page.speedText()->text(), speedText(0.5)) << "a page shown follows at once";
}

// The window opens on the overview and, while setup is needed, replaces it with the permissions
// guide as it shows. Deleted later, that overview would stay, refreshed at every change, until the
// event loop ended: Qt keeps a deletion asked for before a loop starts until that loop ends.
TEST(SettingsRefreshTest, ThePageTheWindowOpenedOnGoesOnceTheLoopTurns) {
  SettingsWorld world({.accessibility = false, .screenRecording = false});
  ContentView content(world.model());
  content.resize(966, 696);
  content.show();
  ASSERT_NE(dynamic_cast<AccessSetup*>(content.page()), nullptr);
  spinFor(std::chrono::milliseconds(20));
  EXPECT_EQ(pagesAlive<Overview>(), 0);
}

TEST(SettingsRefreshTest, AChangeThatLeavesTheOverviewsKeyboardDrawsItNoMore) {
  SettingsWorld world;
  Overview page(world.model());
  page.resize(706, 900);
  page.show();
  QApplication::processEvents();
  Paints keyboard(*page.keyboardPreview());

  setTrackingSpeed(world.model(), 2.0);
  Configuration config = world.model().config();
  MouseOptions mouse = config.mouse();
  mouse.enabled = !mouse.enabled;
  config.setMouse(mouse);
  world.model().setConfig(config);
  world.settle();
  QApplication::processEvents();
  EXPECT_EQ(keyboard.count, 0);
  EXPECT_EQ(page.countLabel()->text(),
            QString::fromStdString(enabledCountText(world.model().config())));
}

}  // namespace
}  // namespace tarnwick
