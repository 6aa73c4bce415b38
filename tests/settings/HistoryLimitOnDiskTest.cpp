// A lower "Recent items" limit removes copies for good: the history is trimmed only once the
// setting that lowers it is on disk, never before (a crash 0.2 s after the change loses nothing)
// and never when its write fails. The model on the real settings file, in virtual time.

#include <gtest/gtest.h>

#include "platform/defaults/FileUserDefaults.h"
#include "services/clipboard/ClipboardHistory.h"
#include "settings/SettingsWorld.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

constexpr std::int64_t kCopies = 40;

class HistoryLimitOnDiskTest : public ::testing::Test {
 protected:
  // The model on a settings file at `file`, capturing with a limit of 100, with kCopies copies.
  void start(const std::filesystem::path& file) {
    defaults = std::make_unique<FileUserDefaults>(file, world.desktop().platform().scheduler);
    world.desktop().serveDefaultsFrom(*defaults);
    world.restartModel();
    setLimit(100);
    world.advance(FileUserDefaults::kWriteDelay);
    for (int i = 0; i < kCopies; ++i) {
      world.desktop().pasteboard().copyText("copy " + std::to_string(i));
      world.advance(std::chrono::milliseconds(500));
    }
    ASSERT_EQ(copies(), kCopies);
  }
  ~HistoryLimitOnDiskTest() override {
    // The model goes onto the world's own defaults before the file's store goes.
    world.desktop().serveDefaultsFrom(world.desktop().defaults());
    world.restartModel();
  }

  void setLimit(std::int64_t limit) {
    Configuration config = world.model().config();
    ClipboardOptions options = config.clipboard();
    options.enabled = true;
    options.limit = limit;
    config.setClipboard(options);
    world.model().setConfig(config);
  }
  std::int64_t copies() {
    return static_cast<std::int64_t>(world.model().clipboardHistory().entries().size());
  }

  test_support::TemporaryFolder folder{"history-limit"};
  SettingsWorld world;
  std::unique_ptr<FileUserDefaults> defaults;
};

TEST_F(HistoryLimitOnDiskTest, ALowerLimitTrimsOnlyOnceItIsSaved) {
  start(folder.path() / "app.tarnwick.mac.ini");
  setLimit(25);
  world.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(copies(), kCopies) << "a crash now loses the setting, and so must lose no copy";
  world.advance(FileUserDefaults::kWriteDelay);
  EXPECT_EQ(copies(), 25) << "saved: trimmed";

  setLimit(50);
  world.settle();
  EXPECT_EQ(world.model().clipboardHistory().options().limit, 50) << "a higher limit at once";
}

// The settings file refuses the write, as a read-only one does.
TEST_F(HistoryLimitOnDiskTest, ALowerLimitWhoseWriteFailsTrimsNothing) {
  start(folder.path() / "app.tarnwick.mac.ini");
  test_support::FaultRules readOnly("rename:app.tarnwick.mac.ini:*:EACCES");
  setLimit(25);
  world.advance(FileUserDefaults::kWriteDelay * 4);
  EXPECT_EQ(copies(), kCopies);
  EXPECT_EQ(world.model().config().clipboard().limit, 100) << "the change is undone";
  EXPECT_EQ(world.model().configurationMessage(),
            "Your last change could not be saved. The settings saved before it are in use.");
}

// The rename of the file went through, but the flush of its folder failed with an I/O error: a
// power cut may still undo the rename, so the lower limit is not saved and trims nothing.
TEST_F(HistoryLimitOnDiskTest, ALowerLimitWhoseFolderFlushFailsTrimsNothing) {
  start(folder.path() / "app.tarnwick.mac.ini");
  // The write's calls: the new file's flush, then the folder's.
  test_support::FaultRules ioError("fsync:" + folder.path().string() + ":2:EIO");
  setLimit(25);
  world.advance(FileUserDefaults::kWriteDelay * 4);
  EXPECT_EQ(copies(), kCopies);
  EXPECT_EQ(world.model().configurationMessage(),
            "Tarnwick could not save its settings. Changes you make may not be kept.");
}

}  // namespace
}  // namespace tarnwick
