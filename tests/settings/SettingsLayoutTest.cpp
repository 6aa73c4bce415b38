// The settings window's layouts with real data: identifiers far longer than a column, focus that
// moves by clicks while pages are replaced, the login error line inside its card.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "platform/sim/SimLoginItems.h"
#include "settings/SettingsWorld.h"
#include "views/ViewTestSupport.h"
#include "views/kit/FocusRing.h"
#include "views/kit/PushButton.h"
#include "views/pages/AccessSetup.h"
#include "views/pages/Preferences.h"
#include "views/settings/ContentView.h"
#include "views/settings/Sidebar.h"

namespace tarnwick {
namespace {

// Builds settings widgets over a SettingsWorld and checks their geometry and focus. The helpers
// bring the model into a state, with an excluded app or a refused login item, and let the world
// settle; the tests then measure a Preferences page, draw it for pictures, or click through a
// ContentView and ask ringed() which widgets show a focus ring.
constexpr int kPageWidth = 706;

// Appends whole segments to the 12-character prefix, then cuts to the exact length: for 156 it
// grows to 159 and loses 3, for 200 it grows to 201 and loses 1. The length must not be negative,
// as it is cast to an unsigned size.
std::string identifier(int length) {
  std::string id = "com.example.";
  while (static_cast<int>(id.size()) < length) id += "segment";
  id.resize(static_cast<std::size_t>(length));
  return id;
}

// The system refuses the login item, so the page shows the error line.
void refusingLogin(SettingsWorld& world, const std::string& error) {
  SimLoginItem refusing;
  refusing.registerError = error;
  // Installed before the login switch is turned on, so that the attempt to register meets the
  // refusal.
  world.desktop().loginItems().setItem(refusing);
  world.model().setLogin(true);
  world.settle();
}

void excluding(SettingsWorld& world, const std::string& bundle) {
  Configuration config = world.model().config();
  config.excludedApps.push_back(bundle);
  world.model().setConfig(std::move(config));
  world.settle();
}

TEST(SettingsLayoutTest, ALongIdentifierNeitherWidensThePreferencesNorHidesItsControls) {
  for (int length : {156, 200}) {
    SCOPED_TRACE(length);
    SettingsWorld world;
    Preferences page(world.model());
    // Taken while the page exists but the identifier does not, so the comparison covers a page
    // that updates in place, not one built afresh.
    const int width = page.minimumSizeHint().width();
    excluding(world, identifier(length));
    EXPECT_EQ(page.minimumSizeHint().width(), width);

    page.resize(kPageWidth, page.sizeHint().height());
    page.show();
    world.settle();
    const QRect inside = page.rect();
    for (QAbstractButton* control : page.findChildren<QAbstractButton*>()) {
      if (!control->isVisible()) continue;
      // Buttons may sit in nested containers, so the position is mapped to the page's coordinates
      // before it is compared with the page's rectangle.
      const QRect placed(control->mapTo(&page, QPoint(0, 0)), control->size());
      EXPECT_TRUE(inside.contains(placed))
          << control->accessibleName().toStdString() << " lies outside the page";
    }
  }
}

TEST(SettingsLayoutScreenshotTest, PreferencesWithALongIdentifier) {
  for (Appearance appearance : viewtest::kAppearances) {
    viewtest::setAppearance(appearance);
    SettingsWorld world;
    excluding(world, identifier(200));
    refusingLogin(world, "The operation couldn\u2019t be completed. Operation not permitted");
    Preferences page(world.model());
    viewtest::saveScreenshot(page, "page-preferences-long-identifier", appearance, kPageWidth);
  }
  // The appearance outlives the loop, so it is put back for the tests that run after this one.
  viewtest::setAppearance(Appearance::light);
}

TEST(SettingsLayoutTest, TheLoginErrorIsInsetOnEverySide) {
  SettingsWorld world;
  refusingLogin(world, "Operation not permitted");
  Preferences page(world.model());
  const QMargins margins = page.loginErrorLabel()->contentsMargins();
  EXPECT_GT(margins.top(), 0);
  EXPECT_EQ(margins, QMargins(margins.top(), margins.top(), margins.top(), margins.top()));
}

// Looks at descendants only, not at the root itself. A ringed widget without an accessible name
// still adds an empty entry, so it is counted.
QStringList ringed(QWidget& root) {
  QStringList names;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (widget->isVisible() && showsFocusRing(*widget)) names << widget->accessibleName();
  }
  return names;
}

TEST(SettingsLayoutTest, NoRingIsLeftAfterSetUpLaterOrWhileOtherPagesAreChosen) {
  SettingsWorld world({.accessibility = false, .screenRecording = false});
  ContentView content(world.model());
  content.resize(966, 696);
  content.show();
  content.activateWindow();
  // A widget holds the keyboard focus only in an active window, so the focus checks below would
  // mean nothing without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&content));
  world.settle();
  auto* guide = dynamic_cast<AccessSetup*>(content.page());
  ASSERT_NE(guide, nullptr);

  // Focus is given explicitly, so the button holds it at the moment its click replaces the page.
  guide->laterButton()->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(guide->laterButton(), Qt::LeftButton);
  world.settle();
  QApplication::processEvents();
  EXPECT_EQ(world.model().page(), Section::overview);
  EXPECT_EQ(ringed(content), QStringList{});

  for (Section section : {Section::mappings, Section::preferences}) {
    SidebarRow* row = content.sidebar()->nav(section);
    // Clicks 4 pixels in from the right edge at mid height, away from the row's centre where a
    // click lands by default.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
    world.settle();
    EXPECT_EQ(ringed(content), QStringList{}) << rawValue(section);
  }

  // Tab still shows where the focus is.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &content,
                  Qt::Key_Tab);
  EXPECT_EQ(ringed(content).size(), 1);
}

}  // namespace
}  // namespace tarnwick
