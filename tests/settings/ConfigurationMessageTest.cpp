// What the settings window says about the stored settings: an unreadable configuration, a change
// that could not be saved; and how a slider drag reaches the real settings file.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "platform/defaults/FileUserDefaults.h"
#include "settings/SettingsWorld.h"
#include "views/ViewTestSupport.h"
#include "views/app/SettingsWindow.h"
#include "views/pages/Overview.h"
#include "views/pages/OverviewModel.h"
#include "views/settings/ContentView.h"

namespace tarnwick {
namespace {

// The tests drive an application model on a simulated desktop, and a cause puts the model into a
// state that has something to tell. Each cause function takes a world and leaves the model with a
// message, which the pages and windows built afterwards show in the overview's banner. The last
// test replaces the simulated store with a real file on disk, and reads this key back through a
// second store to see what was written.
constexpr const char* kStoreKey = "Tarnwick.configuration.v1";
constexpr const char* kUnreadable =
    "Your saved settings could not be read. They were kept, and defaults are in use.";
constexpr const char* kUnsaved =
    "Your last change could not be saved. The settings saved before it are in use.";

// Makes the stored configuration unreadable. The raw string ends before a closing brace, so the
// stored text is an object left open and does not parse as JSON. The value goes in before the
// restart because the new model has to meet it while starting up.
void storeUnreadable(SettingsWorld& world) {
  const std::string text = R"({"paused": "yes")";
  world.desktop().defaults().setValue(kStoreKey, Data(text.begin(), text.end()));
  world.restartModel();
}

// Leaves the model with the unsaved message. Writes must fail before the change is made, and
// flipping the switch makes the new configuration differ from the current one whatever that holds.
// Writes go on failing afterwards.
void failAChange(SettingsWorld& world) {
  world.desktop().defaults().setWritesFail(true);
  Configuration changed = world.model().config();
  changed.snappingOn = !changed.snappingOn;
  world.model().setConfig(changed);
  world.settle();
}

// The banner's face is computed from the message alone, so both outcomes are tested without a
// page: no message gives the default face, a message gives a visible one with the same text.
TEST(ConfigurationBannerTest, ShownWithTheMessageWhileThereIsOne) {
  EXPECT_EQ(configurationBanner(std::nullopt), ConfigurationBannerFace{});
  EXPECT_EQ(configurationBanner(std::string(kUnsaved)),
            (ConfigurationBannerFace{.visible = true, .text = kUnsaved}));
}

TEST(ConfigurationMessageTest, TheOverviewShowsTheMessageUntilDismissed) {
  struct Case {
    const char* name;
    // A plain function pointer, so the table takes the named functions and lambdas without
    // captures alike.
    void (*cause)(SettingsWorld&);
    const char* message;
  };
  const Case cases[] = {{"unreadable", storeUnreadable, kUnreadable},
                        {"unsaved", failAChange, kUnsaved},
                        {"other copies not kept out",
                         [](SettingsWorld& world) { world.model().noteOtherCopiesNotKeptOut(); },
                         AppModel::kOtherCopiesMessage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsWorld world;
    {
      // With no cause yet the banner must be hidden; otherwise seeing it later would prove
      // nothing. The block ends this page before the cause runs, since a cause may restart the
      // model the page was built on.
      Overview page(world.model());
      page.resize(706, 900);
      page.show();
      world.settle();
      EXPECT_FALSE(page.configurationBanner()->isVisible());
    }

    c.cause(world);
    Overview shown(world.model());  // the restarted model needs a page of its own
    shown.resize(706, 900);
    shown.show();
    world.settle();
    EXPECT_TRUE(shown.configurationBanner()->isVisible());
    EXPECT_EQ(shown.configurationMessage()->text(), c.message);
    // As plain text, characters such as < in a message are shown and not read as markup.
    EXPECT_EQ(shown.configurationMessage()->textFormat(), Qt::PlainText);

    QAbstractButton* dismiss = shown.dismissConfigurationMessage();
    QTest::mouseClick(dismiss, Qt::LeftButton, {}, dismiss->rect().center());
    world.settle();
    EXPECT_FALSE(shown.configurationBanner()->isVisible());
    // Dismissing must clear the message in the model too, not just hide the banner on this page.
    EXPECT_FALSE(world.model().configurationMessage());
  }
}

// Searches all descendants and returns the first match, visible or not, or null when none has the
// name; callers check for null.
QAbstractButton* buttonNamed(QWidget& page, const QString& name) {
  for (auto* button : page.findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == name) return button;
  }
  return nullptr;
}

// A click whose change cannot be saved: a moment later the message shows under the heading, and
// what the pointer rests on stays where it is on the screen, whether the page scrolls in its
// window, fits it whole, was scrolled, or the click was above the message.
TEST(ConfigurationMessageTest, TheUnsavedMessageMovesNothingUnderThePointer) {
  struct Case {
    const char* name;
    QSize window;
    // The scroll bar's value before the click.
    int scrolled;
    const char* control;
    const char* screenshot;  // of the window once the message shows, or none
  };
  const Case cases[] = {
      {"a switch, the page taller than the window", SettingsWindow::kDefaultSize, 0, "Enable Mouse",
       "window-overview-unsaved-click"},
      {"a switch, the whole page in the window",
       {966, 1000},
       0,
       "Enable Window snapping",
       "window-overview-unsaved-click-tall"},
      {"a switch, the page scrolled", SettingsWindow::kDefaultSize, 60, "Enable Clipboard history",
       nullptr},
      {"the pause button, above the message", SettingsWindow::kDefaultSize, 0, "Pause", nullptr},
  };
  for (const Case& c : cases) {
    for (Appearance appearance : viewtest::kAppearances) {
      SCOPED_TRACE(std::string(c.name) + ", " + viewtest::appearanceName(appearance));
      viewtest::setAppearance(appearance);
      SettingsWorld world;
      world.model().setPage(Section::overview);
      SettingsWindow window(world.model(), nullptr);
      // The window lives on the stack, so Qt must not delete it when it closes.
      window.setAttribute(Qt::WA_DeleteOnClose, false);
      window.resize(c.window);
      window.show();
      world.settle();
      QScrollArea* area = window.content()->pageArea();
      area->verticalScrollBar()->setValue(c.scrolled);
      // A scroll bar clamps its value to its range, so this fails if the page is too short to
      // scroll by 60 and the case would not test what it says.
      ASSERT_EQ(area->verticalScrollBar()->value(), c.scrolled);
      auto* page = dynamic_cast<Overview*>(window.content()->page());
      ASSERT_NE(page, nullptr);
      QAbstractButton* control = buttonNamed(*page, c.control);
      ASSERT_NE(control, nullptr);
      const QPoint centre = control->rect().center();
      // Taken in screen coordinates before the click. The same point of the control is mapped
      // again afterwards, so both scrolling and a layout shift would show as a difference.
      const QPoint before = control->mapToGlobal(centre);

      // Writes begin to fail only once the window is open, so the message can come from the click
      // alone.
      world.desktop().defaults().setWritesFail(true);
      QTest::mouseMove(control, centre);
      QTest::mouseClick(control, Qt::LeftButton, {}, centre);
      world.settle();
      ASSERT_EQ(world.model().configurationMessage(), std::string(kUnsaved));
      ASSERT_TRUE(page->configurationBanner()->isVisible());
      const QPoint after = control->mapToGlobal(centre);
      EXPECT_EQ(after.y(), before.y()) << "moved down under the resting pointer";
      EXPECT_EQ(after.x(), before.x()) << "moved aside: the page began to scroll";
      // Only an unscrolled page has to show the whole banner; on a scrolled one it may lie partly
      // above the viewport.
      if (c.scrolled == 0) {
        const QRect banner(page->configurationBanner()->mapTo(area->viewport(), QPoint()),
                           page->configurationBanner()->size());
        EXPECT_TRUE(area->viewport()->rect().contains(banner)) << "the message shows in the window";
      }
      if (c.screenshot) viewtest::saveWindowScreenshot(window, c.screenshot, appearance);
    }
  }
  // The appearance outlasts the test, so it is put back to light for those that follow.
  viewtest::setAppearance(Appearance::light);
}

// Expects nothing and only saves pictures, one for each cause and appearance. The cause runs
// before the window is built because it may restart the model.
TEST(ConfigurationMessageTest, Screenshots) {
  for (Appearance appearance : viewtest::kAppearances) {
    using Cause = void (*)(SettingsWorld&);
    const std::pair<const char*, Cause> causes[] = {
        {"unreadable", storeUnreadable},
        {"unsaved", failAChange},
        {"other-copies", [](SettingsWorld& world) { world.model().noteOtherCopiesNotKeptOut(); }}};
    for (const auto& [name, cause] : causes) {
      SettingsWorld world;
      cause(world);
      viewtest::setAppearance(appearance);
      world.model().setPage(Section::overview);
      SettingsWindow window(world.model(), nullptr);
      window.setAttribute(Qt::WA_DeleteOnClose, false);
      window.resize(SettingsWindow::kDefaultSize);
      window.show();
      world.model().setPage(Section::overview);
      QApplication::processEvents();
      viewtest::saveWindowScreenshot(window, std::string("window-overview-settings-") + name,
                                     appearance);
    }
  }
}

// A drag of the tracking-speed slider with two mice, on the real settings file: the file is
// written at most twice, and the last speed is the one on disk, also when the program quits.
TEST(ConfigurationMessageTest, ASliderDragWritesTheFileAtMostTwiceAndKeepsTheLastSpeed) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/app.tarnwick.mac.ini").toStdString();
  SettingsWorld world;
  for (int i = 0; i < 2; ++i) {
    SimMouse mouse;
    mouse.name = "Mouse";
    mouse.properties["HIDMouseAcceleration"] = std::int64_t{45056};
    mouse.properties["HIDUseLinearScalingMouseAcceleration"] = std::int64_t{0};
    world.desktop().addMouse(mouse);
  }
  // The store runs on the world's scheduler, so its write delay passes in virtual time as the test
  // advances it.
  auto defaults = std::make_unique<FileUserDefaults>(path, world.desktop().platform().scheduler);
  world.desktop().serveDefaultsFrom(*defaults);
  // The restarted model reads its settings from the file's store instead of the simulated one.
  world.restartModel();
  world.advance(seconds(1));

  Configuration config = world.model().config();
  MouseOptions mouse = config.mouse();
  mouse.enabled = true;
  config.setMouse(mouse);
  world.model().setConfig(config);
  world.advance(seconds(1));

  // Counted after the mouse is enabled and that change has had a second to be written, so only the
  // drag's writes are compared.
  const std::size_t before = defaults->fileWrites();
  // Twenty changes 16 milliseconds apart, 320 in all, each adding 0.05: a drag from 1.0 ends at
  // 2.0. The lambda changes the outer mouse and configuration, so a second drag carries on from
  // the first.
  auto drag = [&](double from) {
    for (int step = 1; step <= 20; ++step) {
      mouse.trackingSpeed = from + step * 0.05;
      config.setMouse(mouse);
      world.model().setConfig(config);
      world.advance(std::chrono::milliseconds(16));
    }
  };
  drag(1.0);
  world.advance(FileUserDefaults::kWriteDelay);
  EXPECT_LE(defaults->fileWrites() - before, 2u);
  // A second store opened on the same path knows only what is on disk, so equality shows that the
  // last change was written and is not just held in memory.
  EXPECT_EQ(std::make_unique<FileUserDefaults>(path, world.desktop().platform().scheduler)->data(kStoreKey),
            defaults->data(kStoreKey));

  drag(0.5);
  // Quitting follows the last step by 16 milliseconds, without the wait for the write delay used
  // above, so a change still pending has to be written on the way out.
  world.desktop().lifecycle().terminate();
  const auto onDisk = std::make_unique<FileUserDefaults>(path, world.desktop().platform().scheduler);
  const auto data = onDisk->data(kStoreKey);
  ASSERT_TRUE(data);
  // The second drag ends at 0.5 + 20 * 0.05 = 1.5, which differs from the first drag's 2.0, so an
  // older value left in the file would be noticed.
  EXPECT_EQ(Configuration::decode(
                std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))
                .mouse()
                .trackingSpeed,
            1.5);
  EXPECT_FALSE(onDisk->data("Tarnwick.pointerOverrides")) << "given back at quit";
  // The model goes onto the world's own defaults before the file's store goes.
  world.desktop().serveDefaultsFrom(world.desktop().defaults());
  world.restartModel();
}

}  // namespace
}  // namespace tarnwick
