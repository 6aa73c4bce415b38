// The program's views as the entry point wires them: one source of application icons for the
// switcher and the settings pages, and the privacy link only where the program carries its page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppModel.h"
#include "app/TarnwickApp.h"
#include "desktop/DesktopWindow.h"
#include "platform/sim/SimWorkspace.h"
#include "program/TarnwickProgram.h"
#include "services/input/InputEngine.h"
#include "services/switcher/WindowSwitcher.h"
#include "support/EventLoopWaits.h"
#include "support/ProgramApplication.h"
#include "support/TemporaryFolder.h"
#include "views/ShownIcons.h"
#include "views/app/SettingsWindow.h"
#include "views/app/TarnwickScenes.h"
#include "views/kit/ApplicationIcons.h"
#include "views/kit/LinkButton.h"
#include "views/kit/Text.h"
#include "views/pages/AccessSetup.h"
#include "views/pages/Preferences.h"
#include "views/settings/ContentView.h"
#include "views/switcher/SwitcherPanelWindow.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {
namespace {

using std::chrono::seconds;

class ProgramViewsTest : public ::testing::Test {
 protected:
  // The program's settings go to a home of the test's own, before Qt first reads where it is.
  static void SetUpTestSuite() { test_support::startProgramApplication("program-views"); }

  // The program on the shipped desktop, carrying the privacy policy at `privacyPolicy`.
  void start(const std::filesystem::path& privacyPolicy) {
    program = std::make_unique<TarnwickProgram>(ProgramFiles{
        .scenario = TARNWICK_RESOURCE_DIR "/scenarios/default.json",
        .privacyPolicy = privacyPolicy.string(),
    });
  }
  ~ProgramViewsTest() override {
    if (!program) return;
    program->shutDown();
    program.reset();
  }

  // The preferences page of the settings window, opened as "Preferences…" opens it.
  Preferences* preferences() {
    program->scenes().openWorkspace(true);
    QCoreApplication::processEvents();
    SettingsWindow* window = program->scenes().settingsWindow();
    return window ? dynamic_cast<Preferences*>(window->content()->page()) : nullptr;
  }

  // The switcher's card of the first window of the application `bundle`, once it shows.
  WindowEntry* switcherCard(const std::string& bundle) {
    auto* panel = dynamic_cast<SwitcherPanelWindow*>(
        program->app().model().engine().switcher().panel());
    if (!panel || !panel->isVisible() || !panel->content()) return nullptr;
    for (WindowEntry* card : panel->content()->cards()) {
      if (card->window().app.bundleIdentifier == bundle) return card;
    }
    return nullptr;
  }

  std::unique_ptr<TarnwickProgram> program;
};

TEST_F(ProgramViewsTest, AnApplicationWearsOneIconInPreferencesAndInTheSwitcher) {
  start(TARNWICK_RESOURCE_DIR "/privacy.html");
  Preferences* page = preferences();
  ASSERT_NE(page, nullptr);
  // Terminal is among the exceptions of a first start; iTerm2 is not installed.
  const std::vector<ApplicationIconView*> icons = viewtest::shownIcons(*page->exceptionsCard());
  ASSERT_EQ(icons.size(), 1u);
  const QImage rowIcon = icons.front()->image();
  ASSERT_FALSE(rowIcon.isNull());

  program->app().model().engine().browseWindows();
  WindowEntry* card = nullptr;
  ASSERT_TRUE(
      spinUntil([&] { return (card = switcherCard("com.apple.Terminal")) != nullptr; }, seconds(5)))
      << "the switcher never showed Terminal's window";
  // The same card drawn with the row's icon and with none: only the icon tells them apart.
  const QImage shown = card->grab().toImage();
  card->setIcon(rowIcon);
  EXPECT_EQ(card->grab().toImage(), shown) << "the card wears the row's icon";
  card->setIcon(QImage());
  EXPECT_NE(card->grab().toImage(), shown) << "the card draws its icon";
}

TEST_F(ProgramViewsTest, ThePrivacyLinkShowsOnlyWhenTheProgramCarriesItsPage) {
  // Also in a folder whose name is not UTF-8, which the link names by its bytes.
  for (const std::string name : {"program-resources", "ressources-caf\xE9"}) {
    SCOPED_TRACE(name);
    test_support::TemporaryFolder resources{name};
    const std::filesystem::path policy = resources.path() / "Privacy policy #1.html";
    start(policy);
    Preferences* page = preferences();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->privacyLink(), nullptr) << "no file, no link";
    program->shutDown();
    program.reset();

    std::ofstream(policy) << "<p>What Tarnwick keeps stays on this Mac.</p>\n";
    start(policy);
    page = preferences();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->privacyLink(), nullptr);
    page->privacyLink()->click();
    std::string folder = resources.path().string();
    if (const auto at = folder.find('\xE9'); at != std::string::npos) folder.replace(at, 1, "%E9");
    EXPECT_EQ(program->desktop().workspace().openedURLs(),
              std::vector<std::string>{"file://" + folder + "/Privacy%20policy%20%231.html"});
    program->shutDown();
    program.reset();
  }
}

// The desktop window stands for the rest of the Mac, System Settings among it: a permission
// changed in its strip shows in the set-up guide once the person comes back to the program's
// window, as it does on coming back from System Settings, the grant and the revocation alike.
TEST_F(ProgramViewsTest, ThePermissionStripsChangesShowInTheSetUpGuideOnComingBack) {
  start({});
  program->launch();
  SettingsWindow* settings = program->scenes().settingsWindow();
  ASSERT_NE(settings, nullptr);
  DesktopWindow& desktopWindow = program->desktopWindow();
  const auto guide = [settings] { return dynamic_cast<AccessSetup*>(settings->content()->page()); };
  ASSERT_TRUE(spinUntil([&] { return guide() != nullptr; }, seconds(5)))
      << "a first start without Screen Recording opens on the guide";
  const auto allowedShown = [&] {
    return !guide()->allowedLabel(AccessStep::screenRecording)->isHidden();
  };
  const auto comeBack = [&](QWidget& window) {
    window.activateWindow();
    return spinUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); },
                     seconds(5));
  };

  for (const bool granted : {true, false}) {
    ASSERT_TRUE(comeBack(desktopWindow));
    QTest::mouseClick(desktopWindow.permissionToggle(DesktopPermission::screenRecording),
                      Qt::LeftButton);
    ASSERT_EQ(program->desktop().permissions().screenRecording, granted);
    ASSERT_TRUE(comeBack(*settings));
    EXPECT_TRUE(spinUntil([&] { return allowedShown() == granted; }, seconds(3)))
        << (granted ? "the grant" : "the revocation") << " never showed";
  }
}

}  // namespace
}  // namespace tarnwick
