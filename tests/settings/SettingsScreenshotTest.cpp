// Every page of the settings window and its sheets and menus, drawn in both appearances and in
// their notable states, saved under build/screenshots/ for a person to look at.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QTest>

#include "desktop/SimApplicationIcons.h"
#include "platform/sim/SimLoginItems.h"
#include "settings/SettingsWorld.h"
#include "views/ViewTestSupport.h"
#include "views/app/MenuBarMenu.h"
#include "views/app/SettingsWindow.h"
#include "views/editors/KeyboardScopePicker.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/DisclosureGroup.h"
#include "views/kit/LinkButton.h"
#include "views/kit/PlainButton.h"
#include "views/kit/PushButton.h"
#include "views/pages/AccessSetup.h"
#include "views/pages/SnapShortcutEditor.h"
#include "views/pages/WindowSettings.h"
#include "views/pages/WindowSettingsModel.h"
#include "views/settings/ContentView.h"

namespace tarnwick {
namespace {

using viewtest::kAppearances;

// Draws settings pages, whole windows, menus and the shortcut sheet in each appearance, for a
// person to judge; the only assertion made here is that the sheet opened. Each test brings a
// SettingsWorld's model into a state, then hands it to savePage for a page alone or saveWindow for
// a page within its window. Both set the appearance before they build the widget. Where a click or
// an open menu is needed first, the test builds the widget itself and saves it directly. A world
// is shared by both appearances, so changes made in one pass carry into the next.
constexpr int kSettingsScreenshotPageWidth = 706;  // the column of a window at its default width

// The applications' icons as the program draws them.
const ApplicationIcons& programIcons() {
  // Both objects are static, so the returned reference stays valid for any widget that keeps it.
  // The lambda can use this one without capturing it, and being built first it is destroyed last.
  static const SimApplicationIcons drawn;
  static const ApplicationIcons icons = [](const RunningApplication& app) {
    return drawn.icon(app);
  };
  return icons;
}

// The window at a size, drawn as it stands.
void saveWindow(AppModel& model, Section section, const std::string& name, Appearance appearance,
                QSize size = SettingsWindow::kDefaultSize) {
  viewtest::setAppearance(appearance);
  // Set before the window is built, so that it starts on the wanted page, and again after show(),
  // which may route elsewhere.
  model.setPage(section);
  SettingsWindow window(model, nullptr, programIcons());
  // The window lives on the stack, so Qt must not delete it when it closes.
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.resize(size);
  window.show();
  model.setPage(section);  // whatever the routing chose on showing
  // Lets pending layout and paint events run before the picture is taken.
  QApplication::processEvents();
  viewtest::saveWindowScreenshot(window, name, appearance);
}

// A page alone, at the column's width, as tall as it grows.
void savePage(AppModel& model, Section section, const std::string& name, Appearance appearance) {
  viewtest::setAppearance(appearance);
  // Made straight from the section, without setting the model's current page; the pointer frees
  // the page once it is drawn.
  std::unique_ptr<QWidget> page(ContentView::makePage(section, model, programIcons()));
  viewtest::saveScreenshot(*page, name, appearance, kSettingsScreenshotPageWidth);
}

TEST(SettingsScreenshotTest, EveryPageWithEverythingGranted) {
  SettingsWorld world;
  // These sections are drawn both alone and in the window, so snapping gives page-snapping and
  // window-snapping. The sections in the inner list further down are drawn in the window only.
  const std::pair<Section, std::string> pages[] = {{Section::overview, "overview"},
                                                   {Section::snapping, "snapping"},
                                                   {Section::preferences, "preferences"},
                                                   {Section::access, "access-granted"}};
  for (Appearance appearance : kAppearances) {
    for (const auto& [section, name] : pages) {
      savePage(world.model(), section, "page-" + name, appearance);
      saveWindow(world.model(), section, "window-" + name, appearance);
    }
    for (const auto& [section, name] : std::initializer_list<std::pair<Section, std::string>>{
             {Section::mappings, "mappings"}, {Section::mouse, "mouse"}, {Section::switcher, "switcher"},
             {Section::clipboard, "clipboard"}}) {
      saveWindow(world.model(), section, "window-" + name, appearance);
    }
    // The same state again at the smallest size, where the content has the least room.
    saveWindow(world.model(), Section::overview, "window-minimum-overview", appearance, ContentView::kMinimumSize);
    saveWindow(world.model(), Section::snapping, "window-minimum-snapping", appearance, ContentView::kMinimumSize);
    saveWindow(world.model(), Section::preferences, "window-minimum-preferences", appearance,
               ContentView::kMinimumSize);
  }
}

TEST(SettingsScreenshotTest, PermissionsMissing) {
  SettingsWorld world({.accessibility = false, .screenRecording = false});
  for (Appearance appearance : kAppearances) {
    saveWindow(world.model(), Section::access, "window-permissions-missing", appearance);  // as opening routes
    savePage(world.model(), Section::access, "page-access-nothing-granted", appearance);
    savePage(world.model(), Section::preferences, "page-preferences-permissions-missing", appearance);
    savePage(world.model(), Section::overview, "page-overview-setup-banner", appearance);
    viewtest::setAppearance(appearance);
    // Built here and not through savePage, because the link must be clicked and the help group
    // opened on this very object before it is drawn.
    AccessSetup guide(world.model());
    QTest::mouseClick(guide.setUpLink(AccessStep::screenRecording), Qt::LeftButton);
    guide.helpGroup()->setExpanded(true);
    viewtest::saveScreenshot(guide, "page-access-screen-recording-chosen", appearance,
                             kSettingsScreenshotPageWidth);
  }
  // Changed only after the first loop has drawn every appearance. Inside that loop, the later pass
  // would show its missing permissions as already granted.
  world.setPermissions({.accessibility = true, .screenRecording = false});
  for (Appearance appearance : kAppearances) {
    savePage(world.model(), Section::access, "page-access-accessibility-granted", appearance);
  }
}

TEST(SettingsScreenshotTest, PausedLoginNeedingApprovalAndNoExceptions) {
  SettingsWorld world;
  SimLoginItem item;
  item.status = LoginItemStatus::requiresApproval;
  item.registerError = "Operation not permitted";
  // The item must be in place before setLogin(true) below, so that turning login on meets both the
  // pending approval and the error.
  world.desktop().loginItems().setItem(item);
  Configuration config = world.model().config();
  config.paused = true;
  config.excludedApps.clear();
  world.model().setConfig(config);
  world.model().setLogin(true);
  world.settle();
  for (Appearance appearance : kAppearances) {
    savePage(world.model(), Section::preferences, "page-preferences-paused-approval", appearance);
    saveWindow(world.model(), Section::overview, "window-engine-paused", appearance);
  }
}

TEST(SettingsScreenshotTest, TheMenuBarMenuAndTheScopePickersMenu) {
  SettingsWorld world;
  // The two callbacks do nothing, since the menu is only drawn and none of its entries is chosen.
  MenuBarMenu menu(world.model(), {[] {}, [] {}});
  for (Appearance appearance : kAppearances) {
    viewtest::setAppearance(appearance);
    for (bool paused : {false, true}) {
      // Read afresh and set in both directions: the previous appearance leaves the model paused,
      // so the unpaused picture needs the flag cleared again.
      Configuration config = world.model().config();
      config.paused = paused;
      world.model().setConfig(config);
      // popup() returns at once, whereas exec() would block until the menu closed and the picture
      // could not be taken.
      menu.menu()->popup(QPoint(0, 0));
      QApplication::processEvents();
      viewtest::saveWindowScreenshot(*menu.menu(), paused ? "menu-bar-menu-paused" : "menu-bar-menu", appearance);
      menu.menu()->hide();
    }
    KeyboardScopePicker picker(world.model());
    picker.show();
    world.settle();
    QMenu* apps = picker.applicationMenu()->menu();
    // Runs what is connected to the signal before the menu is placed. popup() emits it as well, so
    // a connected handler runs twice in a pass and has to bear repeating.
    Q_EMIT apps->aboutToShow();
    apps->popup(QPoint(0, 0));
    QApplication::processEvents();
    viewtest::saveWindowScreenshot(*apps, "scope-picker-menu", appearance);
    apps->hide();
  }
}

TEST(SettingsScreenshotTest, SnappingScopedAndTheShortcutSheetWithAClash) {
  SettingsWorld world;
  world.model().setKeyboardAppID("com.apple.Notes");
  // Turns maximize off under the same application ID that was selected just above, leaving the
  // rest of the configuration to what switchingSnapAction returns.
  world.model().setConfig(
      switchingSnapAction(world.model().config(), {"com.apple.Notes", std::nullopt}, SnapAction::maximize, false));
  for (Appearance appearance : kAppearances) {
    savePage(world.model(), Section::snapping, "page-snapping-app-scope", appearance);
    viewtest::setAppearance(appearance);
    // Built directly, as the test needs the page's row for the click and then the editor that the
    // click opens.
    WindowSettings page(world.model());
    page.show();
    QTest::mouseClick(page.row(SnapAction::left).edit, Qt::LeftButton);
    // The editor is dereferenced from here on, so the test stops if the click opened none.
    ASSERT_TRUE(page.editor());
    viewtest::saveWindowScreenshot(*page.editor(), "snap-shortcut-editor", appearance);
    // Right's shortcut for left: the clash is named and saving is off.
    QComboBox* keys = page.editor()->picker()->keyMenu();
    keys->setCurrentIndex(keys->findText(QStringLiteral("\u2192")));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so it is sent by hand to make the change count as one.
    Q_EMIT keys->activated(keys->currentIndex());
    QApplication::processEvents();
    viewtest::saveWindowScreenshot(*page.editor(), "snap-shortcut-editor-clash", appearance);
    // Dismissed without accepting the clashing shortcut, so the next appearance opens the sheet on
    // the same shortcuts as this one.
    page.editor()->reject();
    // Lets the closing of the sheet run its course while the page still exists; the page is
    // destroyed at the end of this pass.
    QApplication::processEvents();
  }
}

}  // namespace
}  // namespace tarnwick
