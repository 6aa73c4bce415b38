// A settings folder where nothing can be saved (a full disk, a read-only folder): the program
// runs on what it read and says once that changes cannot be saved, for the whole run.

#include <gtest/gtest.h>

#include <fstream>

#include "app/ConfigurationStore.h"
#include "platform/defaults/FileUserDefaults.h"
#include "settings/SettingsWorld.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

// For each kind of disk the test writes a good settings file while writes still work, then starts
// the model on that file with writes failing and changes a setting. The settings read at the
// start, the message and the bytes on disk must all hold.
TEST(SettingsThatCannotBeSavedTest, TheProgramRunsOnWhatItReadAndSaysSoOnce) {
  const struct {
    const char* name;
    // Both rules name the temporary file's prefix, and the faults hit writing or opening for
    // writing, so the settings file can still be read.
    const char* faults;
  } disks[] = {
      {"a full disk", "write:app.tarnwick.mac.ini.tmp-:*:ENOSPC"},
      {"a read-only folder", "openwrite:app.tarnwick.mac.ini.tmp-:*:EROFS"},
  };
  for (const auto& disk : disks) {
    SCOPED_TRACE(disk.name);
    test_support::TemporaryFolder folder{"cannot-save"};
    const std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
    Configuration saved;
    // Snapping is on by default, so the later comparison with `saved` also shows that the file was
    // read and defaults did not take its place.
    saved.snappingOn = false;
    {
      SettingsWorld world;
      FileUserDefaults defaults(file, world.desktop().platform().scheduler);
      const std::string json = saved.encode();
      defaults.setValue(ConfigurationStore::kKey, Data(json.begin(), json.end()));
    }
    const std::string before = [&] {
      std::ifstream in(file);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();

    // Set only once the good file exists, and declared before the world and the store so that it
    // outlives them: whatever they write while being destroyed fails too.
    test_support::FaultRules faults(disk.faults);
    SettingsWorld world;
    FileUserDefaults defaults(file, world.desktop().platform().scheduler);
    world.desktop().serveDefaultsFrom(defaults);
    world.restartModel();
    int told = 0;
    // Observed only now because restartModel() replaces the model, and a subscription to the
    // earlier one would hear nothing from this one.
    const Subscription watch = world.model().observe([&](AppModel::Change change) {
      if (change == AppModel::Change::configurationMessage) ++told;
    });
    world.advance(std::chrono::seconds(10));
    EXPECT_EQ(world.model().configurationMessage(), ConfigurationStore::kCannotSaveMessage);
    EXPECT_EQ(told, 1);
    Configuration changed = world.model().config();
    changed.switcherOn = !changed.switcherOn;
    world.model().setConfig(changed);
    world.advance(std::chrono::seconds(10));

    // The flipped switcherOn is gone again: a change that cannot be stored does not stay in the
    // model.
    EXPECT_EQ(world.model().config(), saved);
    ASSERT_TRUE(world.model().configurationMessage());
    EXPECT_LE(told, 2) << "said once, and once more for the change that was undone";
    // `defaults` is destroyed before `world`, so the model has to be moved to the world's own
    // store first.
    world.desktop().serveDefaultsFrom(world.desktop().defaults());
    world.restartModel();
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              before);
  }
}

}  // namespace
}  // namespace tarnwick
