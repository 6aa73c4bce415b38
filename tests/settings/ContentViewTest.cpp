// The settings window's frame on a live model: the sidebar selects pages, each page is built
// afresh, the permissions guide shows while setup is needed, and the status row opens Preferences.

#include "views/settings/ContentView.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "settings/SettingsWorld.h"
#include "views/ViewTestSupport.h"
#include "views/kit/PushButton.h"
#include "views/pages/AccessSetup.h"
#include "views/pages/ClipboardSettings.h"
#include "views/pages/MappingSettings.h"
#include "views/pages/MouseSettings.h"
#include "views/pages/Overview.h"
#include "views/pages/Preferences.h"
#include "views/pages/SwitcherSettings.h"
#include "views/pages/WindowSettings.h"
#include "views/settings/Sidebar.h"

namespace tarnwick {
namespace {

// Each test opens the frame on a simulated world's model and then acts from either side: by
// clicking in the sidebar or on a page, or by changing the model directly. The world is settled
// after a step so that the frame can follow, and then the model's page and the page widget on show
// are compared. Starting without permissions brings in the permissions guide and its sidebar row.
constexpr SimPermissions kNothingGranted{.accessibility = false, .screenRecording = false};

// The cast gives null for a page of another type. Each instance is an ordinary function, so the
// table of pages below can hold it as a pointer.
template <class Page>
bool shows(const ContentView& content) {
  return dynamic_cast<Page*>(content.page()) != nullptr;
}

// Keeps a reference to the world, which must outlive it. Opening the content can itself change the
// model's page, so tests set the page they want before constructing this.
struct ShownContent {
  explicit ShownContent(SettingsWorld& world) : world(world), content(world.model()) {
    content.resize(966, 696);
    content.show();
    world.settle();
  }
  void click(Section section) {
    SidebarRow* row = content.sidebar()->nav(section);
    ASSERT_NE(row, nullptr) << rawValue(section);
    // Clicks 4 points from the right edge, so the row has to take clicks over its width and not
    // only on its label.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
    world.settle();
  }
  SettingsWorld& world;
  ContentView content;
};

TEST(ContentViewTest, TheSidebarSwitchesBetweenEveryPage) {
  SettingsWorld world;
  ShownContent shown(world);
  EXPECT_TRUE(shows<Overview>(shown.content));
  struct Case {
    Section section;
    bool (*shows)(const ContentView&);
  };
  // The overview comes last because it is the page shown at the start; clicked first, it would
  // switch nothing.
  const Case cases[] = {
      {Section::mappings, shows<MappingSettings>},   {Section::mouse, shows<MouseSettings>},
      {Section::switcher, shows<SwitcherSettings>},  {Section::snapping, shows<WindowSettings>},
      {Section::clipboard, shows<ClipboardSettings>}, {Section::preferences, shows<Preferences>},
      {Section::overview, shows<Overview>},
  };
  for (const Case& c : cases) {
    shown.click(c.section);
    EXPECT_EQ(world.model().page(), c.section);
    EXPECT_EQ(shown.content.pageSection(), c.section);
    EXPECT_TRUE(c.shows(shown.content)) << rawValue(c.section);
    EXPECT_TRUE(shown.content.sidebar()->nav(c.section)->isChecked());
    EXPECT_TRUE(viewtest::unnamedControls(shown.content).isEmpty())
        << rawValue(c.section) << ": " << viewtest::unnamedControls(shown.content).join(", ").toStdString();
  }
  // Any part of the program selects pages through the model.
  world.model().setPage(Section::snapping);
  world.settle();
  EXPECT_TRUE(shows<WindowSettings>(shown.content));
}

TEST(ContentViewTest, ReturningToAPageBuildsItAfreshFromTheTop) {
  SettingsWorld world;
  ShownContent shown(world);
  shown.click(Section::mappings);
  auto* first = dynamic_cast<MappingSettings*>(shown.content.page());
  ASSERT_NE(first, nullptr);
  // The search text and the scroll position below are the two traces that a page kept alive would
  // still carry on return.
  first->searchField()->setText("cmd");
  QScrollBar* scroll = shown.content.pageArea()->verticalScrollBar();
  // Without room to scroll, the final check for 0 would pass whatever the frame did.
  ASSERT_GT(scroll->maximum(), 0);
  scroll->setValue(scroll->maximum());
  shown.click(Section::snapping);
  shown.click(Section::mappings);
  auto* again = dynamic_cast<MappingSettings*>(shown.content.page());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_TRUE(again->searchField()->text().isEmpty());
  EXPECT_EQ(shown.content.pageArea()->verticalScrollBar()->value(), 0);
}

TEST(ContentViewTest, TheGuideShowsWhileSetupIsNeededUnlessOpenedOnPreferences) {
  SettingsWorld world(kNothingGranted);
  // A page other than Preferences is chosen first, to show that opening the window replaces it
  // with the guide.
  world.model().setPage(Section::snapping);
  {
    ShownContent shown(world);
    EXPECT_EQ(world.model().page(), Section::access);
    EXPECT_TRUE(shows<AccessSetup>(shown.content));
    EXPECT_NE(shown.content.sidebar()->nav(Section::access), nullptr);
  }
  world.model().setPage(Section::preferences);
  {
    // Preferences stays open although access is missing, but the sidebar still offers the guide's
    // row.
    ShownContent shown(world);
    EXPECT_EQ(world.model().page(), Section::preferences);
    EXPECT_NE(shown.content.sidebar()->nav(Section::access), nullptr);
  }
}

TEST(ContentViewTest, TheGuideIsLeftOnceAccessIsGranted) {
  SettingsWorld world(kNothingGranted);
  ShownContent shown(world);
  auto* guide = dynamic_cast<AccessSetup*>(shown.content.page());
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->primaryButton()->text(), "Allow Accessibility…");

  // The guide already on show must change its button in place; it is not rebuilt here.
  world.setPermissions({.accessibility = true, .screenRecording = true});
  EXPECT_EQ(guide->primaryButton()->text(), "Done");
  // While its page shows, the access row stays; leaving the page takes it away.
  EXPECT_NE(shown.content.sidebar()->nav(Section::access), nullptr);
  QTest::mouseClick(guide->primaryButton(), Qt::LeftButton);
  world.settle();
  EXPECT_EQ(world.model().page(), Section::overview);
  EXPECT_TRUE(shows<Overview>(shown.content));
  EXPECT_EQ(shown.content.sidebar()->nav(Section::access), nullptr);

  // A window opened on the guide once access is granted opens on the overview.
  world.model().setPage(Section::access);
  // A second frame on the same model, while the first is still open. The model is on the guide's
  // page at this moment, and opening moves it to the overview.
  ShownContent again(world);
  EXPECT_EQ(world.model().page(), Section::overview);
}

TEST(ContentViewTest, TheStatusRowShowsTheEngineAndOpensPreferences) {
  SettingsWorld world(kNothingGranted);
  // Opened on Preferences, the window is not taken to the guide.
  world.model().setPage(Section::preferences);
  ShownContent shown(world);
  EngineStatusButton* status = shown.content.sidebar()->statusButton();
  EXPECT_EQ(status->status(), EngineStatus::permission);
  EXPECT_EQ(status->accessibleDescription(), "Accessibility needed");
  Configuration paused = world.model().config();
  // Access is still missing here, so this also shows that a paused engine is reported ahead of the
  // missing permission.
  paused.paused = true;
  world.model().setConfig(paused);
  world.settle();
  EXPECT_EQ(status->accessibleDescription(), "Engine paused");

  // Leaves Preferences first; otherwise the click on the status row would have no page change to
  // show.
  world.model().setPage(Section::overview);
  world.settle();
  // Two points in from the top right corner, so the button's edge must respond too.
  QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(status->width() - 2, 2));
  world.settle();
  EXPECT_EQ(world.model().page(), Section::preferences);
}

TEST(ContentViewTest, TheWindowCannotShrinkBelowItsMinimum) {
  SettingsWorld world;
  ShownContent shown(world);
  // The content was opened at 966 by 696, larger than this, so the numbers are the limit itself
  // and not the current size.
  EXPECT_EQ(shown.content.minimumSize(), QSize(815, 595));
  EXPECT_EQ(shown.content.sidebar()->width(), 199);
  shown.content.resize(2400, 900);
  QApplication::processEvents();
  // The column stops at 1050 and stays centred.
  const QRect column = shown.content.page()->parentWidget()->geometry();
  EXPECT_EQ(column.width(), 1050);
  const int area = shown.content.pageArea()->viewport()->width();
  // One point of tolerance covers rounding: in a viewport 2201 wide the exact margin is 575.5, and
  // the integer division gives 575.
  EXPECT_NEAR(column.left(), (area - 1050) / 2, 1);
}

}  // namespace
}  // namespace tarnwick
