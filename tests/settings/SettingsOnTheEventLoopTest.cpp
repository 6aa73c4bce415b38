// The settings window on the real scheduler and Qt's event loop, over the real settings file:
// what the switches and the message show is what the disk holds, when a write fails and when a
// file could not be read, across restarts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/AppModel.h"
#include "app/ConfigurationStore.h"
#include "platform/qt/QtScheduler.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "support/EventLoopWaits.h"
#include "support/TemporaryFolder.h"
#include "views/ViewTestSupport.h"
#include "views/pages/Overview.h"

namespace tarnwick {
namespace {

constexpr const char* kSettingsKey = "Tarnwick.configuration.v1";

QAbstractButton* loopButtonNamed(QWidget& page, const QString& name) {
  for (auto* button : page.findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == name) return button;
  }
  return nullptr;
}

// The program's model and its overview page on the real scheduler, over a settings file.
class LoopWorld {
 public:
  explicit LoopWorld(const std::filesystem::path& file) {
    viewtest::application();
    desktop_.setPermissions({.accessibility = true, .screenRecording = true});
    desktop_.files().setApplicationSupportDirectory(file.parent_path() / "Application Support");
    defaults_ = std::make_unique<FileUserDefaults>(file.string(), scheduler_);
    desktop_.serveDefaultsFrom(*defaults_);
    model_ = std::make_unique<AppModel>(desktop_.platform());
    page_ = std::make_unique<Overview>(*model_);
    page_->resize(706, 900);
    page_->show();
  }
  // As the program ends: the queues, then the model, then the store (which writes what it holds).
  ~LoopWorld() {
    scheduler_.shutdown();
    page_.reset();
    model_.reset();
    desktop_.serveDefaultsFrom(desktop_.defaults());
  }

  AppModel& model() { return *model_; }
  Overview& page() { return *page_; }
  FileUserDefaults& defaults() { return *defaults_; }
  Scheduler& scheduler() { return scheduler_; }
  // The snapping card's switch, as a person clicks it.
  QAbstractButton* snappingSwitch() { return loopButtonNamed(*page_, "Enable Window snapping"); }

 private:
  QtScheduler scheduler_;
  SimDesktop desktop_{scheduler_};
  std::unique_ptr<FileUserDefaults> defaults_;
  std::unique_ptr<AppModel> model_;
  std::unique_ptr<Overview> page_;
};

// What a fresh reader of the file finds: the configuration the next start would load.
std::optional<Configuration> configurationOnDisk(const std::filesystem::path& file) {
  ManualScheduler scheduler;
  const auto data = std::make_unique<FileUserDefaults>(file.string(), scheduler)->data(kSettingsKey);
  if (!data) return std::nullopt;
  return Configuration::decode(
      std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

// The file is made read-only after the program has saved a configuration: a click on a switch
// cannot be saved. The switch, the model and the message then agree with the disk, the good file
// is never copied aside, and a later click saves once the file can be written again.
TEST(SettingsOnTheEventLoopTest, AChangeThatCannotBeSavedShowsWhatIsOnDisk) {
  test_support::TemporaryFolder folder{"loop-settings"};
  const std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
  LoopWorld world(file);
  Configuration saved = world.model().config();
  saved.snappingOn = true;
  world.model().setConfig(saved);
  ASSERT_TRUE(spinUntil([&] { return configurationOnDisk(file) == saved; }));
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);

  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    QAbstractButton* snapping = world.snappingSwitch();
    ASSERT_NE(snapping, nullptr);
    ASSERT_TRUE(snapping->isChecked());
    QTest::mouseClick(snapping, Qt::LeftButton, {}, snapping->rect().center());
    EXPECT_FALSE(snapping->isChecked()) << "the click takes effect at once";
    ASSERT_TRUE(spinUntil([&] { return world.model().configurationMessage().has_value(); }));
    ASSERT_TRUE(spinUntil([&] { return snapping->isChecked(); })) << "back to what is on disk";
    EXPECT_EQ(world.model().config(), saved);
    EXPECT_EQ(configurationOnDisk(file), saved);
    EXPECT_EQ(world.page().configurationMessage()->text().toStdString(),
              ConfigurationStore::kUnsavedMessage);
    EXPECT_TRUE(world.page().configurationBanner()->isVisible());
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".unreadable"), std::string::npos)
        << entry.path() << ": a good file is never copied aside";
  }

  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  QAbstractButton* snapping = world.snappingSwitch();
  const QPoint before = snapping->mapTo(&world.page(), QPoint());
  bool heardSaved = false;
  const Subscription written = world.defaults().onWritten([&](bool saved) {
    // After the model, which heard it first: its answer is posted ahead of this marker.
    if (saved) world.scheduler().main().post([&] { heardSaved = true; });
  });
  QTest::mouseClick(snapping, Qt::LeftButton, {}, snapping->rect().center());
  ASSERT_TRUE(spinUntil([&] { return heardSaved; }));
  Configuration changed = saved;
  changed.snappingOn = false;
  EXPECT_EQ(configurationOnDisk(file), changed);
  EXPECT_FALSE(snapping->isChecked());
  EXPECT_TRUE(world.page().configurationBanner()->isVisible()) << "shown until dismissed";
  EXPECT_EQ(snapping->mapTo(&world.page(), QPoint()), before)
      << "nothing moved under the pointer that saved";
}

// A settings file that cannot be read: the message names the copy kept of it and says that
// defaults are in use (the configuration was on the line that could not be read), and shows
// again at the next start, until the user dismisses it.
TEST(SettingsOnTheEventLoopTest, TheUnreadableMessageLastsAcrossRestartsUntilDismissed) {
  test_support::TemporaryFolder folder{"loop-settings"};
  const std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
  std::ofstream(file) << "[General]\nTarnwick.configuration.v1:data, \"e30=\"\n";
  const std::string named =
      "Your saved settings could not be read. The file was kept as "
      "\u201capp.tarnwick.mac.ini.unreadable\u201d, and defaults are in use.";
  for (int start = 0; start < 2; ++start) {
    LoopWorld world(file);
    // Kept on the store's queue, and named once it is.
    EXPECT_TRUE(spinUntil([&] {
      return world.page().configurationMessage()->text().toStdString() == named;
    })) << world.page().configurationMessage()->text().toStdString();
    EXPECT_TRUE(world.page().configurationBanner()->isVisible());
  }
  {
    LoopWorld world(file);
    QAbstractButton* dismiss = world.page().dismissConfigurationMessage();
    QTest::mouseClick(dismiss, Qt::LeftButton, {}, dismiss->rect().center());
    EXPECT_FALSE(world.page().configurationBanner()->isVisible());
  }
  LoopWorld world(file);
  EXPECT_FALSE(world.model().configurationMessage());
  EXPECT_FALSE(world.page().configurationBanner()->isVisible());
}

}  // namespace
}  // namespace tarnwick
