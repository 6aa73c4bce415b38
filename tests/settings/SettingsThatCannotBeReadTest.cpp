// Settings the program could not read are unknown, never missing: nothing built on the defaults
// standing in for them is written over them, they are taken in once they can be read, a record
// someone edits by hand while the program runs is taken in before a change goes over it, and the
// message says what is true at each moment. The model on the real settings file, in virtual
// time; failures of the file system injected (support/faults/SystemFaults.h).

#include <gtest/gtest.h>

#include <random>

#include "app/ConfigurationStore.h"
#include "platform/SettingsFile.h"
#include "platform/defaults/FileUserDefaults.h"
#include "settings/SettingsWorld.h"
#include "support/SettingsRecord.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

using std::chrono::seconds;
using test_support::configurationLine;
using test_support::FaultRules;
using test_support::recordOnDisk;
using test_support::saveAsAnEditorDoes;
using test_support::settingsText;
using test_support::withConfigurationLine;

constexpr const char* kFileName = "app.tarnwick.mac.ini";
constexpr const char* kNothingRead =
    "Your saved settings could not be read. They were kept, and defaults are in use.";
constexpr const char* kReadSince =
    "Your saved settings could not be read at first. They have been read since, and are in use.";

// The user's own settings: snapping and the switcher off, a history of 500.
Configuration usersOwn() {
  Configuration config;
  config.snappingOn = false;
  config.switcherOn = false;
  ClipboardOptions clipboard;
  clipboard.enabled = true;
  clipboard.limit = 500;
  config.setClipboard(clipboard);
  return config;
}

std::string paused(Configuration config) {
  config.paused = true;
  return config.encode();
}

// The model on a settings file in a folder of its own.
class SettingsThatCannotBeReadTest : public ::testing::Test {
 protected:
  ~SettingsThatCannotBeReadTest() override { stop(); }

  void start() {
    defaults = std::make_unique<FileUserDefaults>(file, world.desktop().platform().scheduler);
    world.desktop().serveDefaultsFrom(*defaults);
    world.restartModel();
  }
  // As the program quits: what the store holds reaches the disk.
  void stop() {
    world.desktop().serveDefaultsFrom(world.desktop().defaults());
    world.restartModel();
    defaults.reset();
  }
  // A click on a switch of the pages, as the pages make it.
  void click(void (*change)(Configuration&)) {
    Configuration config = world.model().config();
    change(config);
    world.model().setConfig(config);
  }
  std::optional<std::string> message() { return world.model().configurationMessage(); }
  std::string inUse() { return world.model().config().encode(); }
  std::vector<std::string> keptFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".unreadable") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  test_support::TemporaryFolder folder{"cannot-read"};
  std::filesystem::path file = folder.path() / kFileName;
  SettingsWorld world;
  std::unique_ptr<FileUserDefaults> defaults;
};

void pause(Configuration& config) { config.paused = true; }

// The file, or its folder, at 0000 for the user; a read error once. The defaults stand in and
// nothing is written over the file; once it can be read the user's settings are taken in, and
// the click made meanwhile goes over them, not over the defaults.
TEST_F(SettingsThatCannotBeReadTest, SettingsReadOnlyLaterAreTakenInAndNeverReplacedByDefaults) {
  struct Case {
    const char* name;
    const char* faults;
    bool untilFixed;  // every read fails until the user mends it
  };
  const Case cases[] = {
      {"the file at 0000", "openread:app.tarnwick.mac.ini:*:EACCES", true},
      {"its folder at 0000", "openread,opendir:cannot-read-:*:EACCES", true},
      {"a read error once", "openread:app.tarnwick.mac.ini:1:EIO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string saved = "[General]\n; mine\n" + configurationLine(usersOwn()) +
                              "\nTarnwick.didImportPrelaunchDefaults=bool, 1\n";
    saveAsAnEditorDoes(file, saved);
    auto faults = std::make_unique<FaultRules>(c.faults);
    start();
    EXPECT_EQ(message(), kNothingRead);
    EXPECT_TRUE(world.model().config().snappingOn) << "the defaults stand in";

    world.advance(seconds(2));
    if (c.untilFixed) {
      EXPECT_EQ(settingsText(file), saved) << "nothing is written over what was not read";
      EXPECT_EQ(message(), kNothingRead);
      click(pause);
      world.advance(seconds(2));
      EXPECT_EQ(settingsText(file), saved);
      faults.reset();  // the user mends the permission
    } else {
      EXPECT_EQ(inUse(), usersOwn().encode()) << "read at the first write";
      EXPECT_EQ(message(), kReadSince);
    }
    click(pause);
    world.advance(seconds(2));
    EXPECT_EQ(inUse(), paused(usersOwn()));
    EXPECT_EQ(recordOnDisk(file), paused(usersOwn()));
    EXPECT_NE(settingsText(file).find("; mine\n"), std::string::npos);
    EXPECT_EQ(message(), kReadSince);
    EXPECT_TRUE(keptFiles().empty()) << "nothing to keep aside: the file was never damaged";
    stop();
    EXPECT_EQ(recordOnDisk(file), paused(usersOwn()));
  }
}

// A valid hand edit of the record while the program runs is taken in before the next change
// goes over it; one that cannot be read is kept under a key of its own and said.
TEST_F(SettingsThatCannotBeReadTest, AHandEditOfTheRecordIsTakenInBeforeAChangeGoesOverIt) {
  saveAsAnEditorDoes(file, "[General]\n" + configurationLine(Configuration()) + "\n");
  start();
  world.advance(seconds(2));
  Configuration edited;
  edited.switcherOn = false;
  edited.excludedApps = {"com.example.mine"};
  saveAsAnEditorDoes(file, withConfigurationLine(settingsText(file), configurationLine(edited)));

  click(pause);
  world.advance(seconds(2));
  EXPECT_EQ(recordOnDisk(file), paused(edited));
  EXPECT_EQ(inUse(), paused(edited)) << "the pages show the edit";
  EXPECT_FALSE(message());

  const std::string broken = std::string(ConfigurationStore::kKey) + "=data, \"e30=\"";  // {}
  saveAsAnEditorDoes(file, withConfigurationLine(settingsText(file), broken));
  click([](Configuration& config) { config.snappingOn = false; });
  world.advance(seconds(2));
  Configuration clicked = edited;
  clicked.paused = true;
  clicked.snappingOn = false;
  EXPECT_EQ(recordOnDisk(file), clicked.encode());
  EXPECT_EQ(SettingsFile::parse(settingsText(file)).find(ConfigurationStore::kUnreadableKey),
            "data, \"e30=\"")
      << "the edit that could not be read is kept";
  EXPECT_EQ(message(),
            "Settings changed outside Tarnwick could not be read. They were kept, and the "
            "settings in use did not change.");
}

// The message names only a file that was kept, and says the defaults are in use when the
// configuration itself was not read; the same after a restart where it could be stored.
TEST_F(SettingsThatCannotBeReadTest, TheMessageSaysWhatWasKeptAndWhatIsInUse) {
  const std::string config = configurationLine(usersOwn());
  const std::string kept = "\u201capp.tarnwick.mac.ini.unreadable\u201d";
  struct Case {
    const char* name;
    std::string bytes;
    const char* faults;
    std::string message;
    bool stored;  // the message could be stored, and shows again at the next start
  };
  const Case cases[] = {
      {"the folder cannot be read (no earlier product's file in it)", "[General]\n" + config + "\n",
       "openread,opendir:cannot-read-:*:EACCES", kNothingRead, false},
      {"a file larger than any settings file",
       "[General]\n" + config + "\n" + std::string(SettingsFile::kMaxSize, 'x'), "",
       "Your saved settings could not be read. The file was kept as " + kept +
           ", and defaults are in use.",
       true},
      {"a quote left open in the configuration's line",
       "[General]\nTarnwick.didImportPrelaunchDefaults=bool, 1\n" +
           std::string(ConfigurationStore::kKey) + "=data, \"eyJ\n",
       "",
       "Your saved settings could not be read. The file was kept as " + kept +
           ", and defaults are in use.",
       true},
      {"another line broken, the configuration read", "[General]\nhalf a line\n" + config + "\n",
       "",
       "Some of your saved settings could not be read. The file was kept as " + kept +
           ", and what could be read is in use.",
       true},
      {"another line broken, no room to keep the file: neither a copy nor a link",
       "[General]\nhalf a line\n" + config + "\n",
       "write:app.tarnwick.mac.ini.tmp-:*:ENOSPC;link:app.tarnwick.mac.ini.unreadable:*:ENOSPC",
       "Some of your saved settings could not be read. They were kept, and what could be read is "
       "in use.",
       false},
      {"a record that is no configuration", "[General]\nTarnwick.configuration.v1=data, \"e30=\"\n",
       "", kNothingRead, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      std::filesystem::remove(entry.path());
    }
    saveAsAnEditorDoes(file, c.bytes);
    {
      std::optional<FaultRules> faults;
      if (*c.faults) faults.emplace(c.faults);
      start();
      EXPECT_EQ(message(), c.message);
      world.advance(seconds(2));
      EXPECT_EQ(message(), c.message);
      stop();
    }
    if (!c.stored) continue;
    start();
    EXPECT_EQ(message(), c.message) << "at the next start";
    stop();
  }
}

// A file mended while the program runs is taken in within a tick of the refresh, without a
// change: the pages and the message say so at once.
TEST_F(SettingsThatCannotBeReadTest, AFileReadableAgainIsTakenInWithinATick) {
  saveAsAnEditorDoes(file, "[General]\n" + configurationLine(usersOwn()) + "\n");
  {
    FaultRules unreadable("openread:app.tarnwick.mac.ini:*:EACCES");
    start();
    world.advance(seconds(3));
    EXPECT_EQ(message(), kNothingRead);
  }
  world.advance(seconds(2));
  EXPECT_EQ(inUse(), usersOwn().encode());
  EXPECT_EQ(message(), kReadSince);

  Configuration edited = usersOwn();
  edited.mappingsOn = false;
  saveAsAnEditorDoes(file, withConfigurationLine(settingsText(file), configurationLine(edited)));
  world.advance(seconds(2));
  EXPECT_EQ(inUse(), edited.encode()) << "a hand edit shows in the pages";
}

// The rule over random sequences: hand edits of some members of the record and clicks on others,
// at random moments, with restarts. Whatever the order, every member ends as its last edit or
// click left it, on disk and in the pages: nothing is written over an edit the program did not
// see, and no click is lost to an edit.
TEST_F(SettingsThatCannotBeReadTest, EditsAndClicksInAnyOrderAreAllKept) {
  std::mt19937 random(20240611);
  saveAsAnEditorDoes(file, "[General]\n" + configurationLine(Configuration()) + "\n");
  start();
  Configuration expected;
  const auto edit = [&](std::uint32_t which, bool value) {
    Configuration onDisk = Configuration::decode(recordOnDisk(file).value_or(Configuration().encode()));
    switch (which) {
      case 0: onDisk.switcherOn = expected.switcherOn = value; break;
      case 1: onDisk.snappingOn = expected.snappingOn = value; break;
      default:
        onDisk.excludedApps = expected.excludedApps = {"com.example.edit" + std::to_string(random())};
    }
    saveAsAnEditorDoes(file, withConfigurationLine(settingsText(file), configurationLine(onDisk)));
  };
  const auto clickOn = [&](std::uint32_t which, bool value) {
    Configuration config = world.model().config();
    switch (which) {
      case 0: config.paused = expected.paused = value; break;
      case 1: config.mappingsOn = expected.mappingsOn = value; break;
      default: {
        MouseOptions mouse = config.mouse();
        mouse.lines = static_cast<std::int64_t>(random() % 9) + 1;
        config.setMouse(mouse);
        expected.setMouse(mouse);
      }
    }
    world.model().setConfig(config);
  };
  for (int step = 0; step < 300; ++step) {
    const std::uint32_t roll = random() % 10;
    const std::uint32_t which = random() % 3;
    const bool value = random() % 2 == 0;
    if (roll < 4) {
      edit(which, value);
    } else if (roll < 8) {
      clickOn(which, value);
    } else if (roll < 9) {
      world.advance(std::chrono::milliseconds(random() % 1500));
    } else {
      world.advance(seconds(3));  // settled: nothing is on its way when the program quits
      stop();
      start();
    }
    world.advance(std::chrono::milliseconds(random() % 400));
  }
  world.advance(seconds(5));
  Configuration onDisk = Configuration::decode(recordOnDisk(file).value());
  for (Configuration* config : {&onDisk, &expected}) config->setMouse(config->mouse());
  EXPECT_EQ(onDisk.encode(), expected.encode());
  Configuration shown = world.model().config();
  shown.setMouse(shown.mouse());
  EXPECT_EQ(shown.encode(), expected.encode());
}

}  // namespace
}  // namespace tarnwick
