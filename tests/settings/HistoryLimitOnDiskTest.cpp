// A lower "Recent items" limit removes copies for good: the history is trimmed only once the
// setting that lowers it is on disk, never before (a crash 0.2 s after the change loses nothing)
// and never when its write fails. The model on the real settings file, in virtual time.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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

// A configuration that cannot be read leaves the defaults in use, and a default is never the
// ground for deleting copies: with more copies kept under the saved limit than the default limit
// allows, the history keeps every one when the user turns it on while the stand-in is in force,
// and after a restart.
TEST(HistoryLimitStandInTest, ADefaultStandingInForAnUnreadableLimitDeletesNoCopy) {
  struct Case {
    const char* name;
    bool damaged;        // the record is damaged on disk; else the file is unreadable once
  };
  const Case cases[] = {{"the configuration damaged", true}, {"the file unreadable once", false}};
  constexpr std::int64_t kBeyondTheDefault = ClipboardOptions{}.limit + 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TemporaryFolder folder{"history-stand-in"};
    const std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
    SettingsWorld world;
    std::unique_ptr<FileUserDefaults> defaults;
    // As the program starts again on the file: a store of its own reads it.
    const auto reopen = [&] {
      auto next = std::make_unique<FileUserDefaults>(file, world.desktop().platform().scheduler);
      world.desktop().serveDefaultsFrom(*next);
      world.restartModel();
      defaults = std::move(next);
    };
    const auto copies = [&] {
      return static_cast<std::int64_t>(world.model().clipboardHistory().entries().size());
    };
    reopen();
    Configuration config = world.model().config();
    ClipboardOptions options = config.clipboard();
    options.enabled = true;
    options.limit = 200;
    config.setClipboard(options);
    world.model().setConfig(config);
    for (int i = 0; i < kBeyondTheDefault; ++i) {
      world.desktop().pasteboard().copyText("copy " + std::to_string(i));
      world.advance(std::chrono::milliseconds(500));
    }
    ASSERT_EQ(copies(), kBeyondTheDefault);

    if (c.damaged) {
      std::ofstream(file, std::ios::binary | std::ios::trunc)
          << "[General]\nTarnwick.configuration.v1=data, \"e30=\"\n";
      reopen();
    } else {
      test_support::FaultRules unreadableOnce("openread:app.tarnwick.mac.ini:1:EIO");
      reopen();
    }
    config = world.model().config();
    options = config.clipboard();
    options.enabled = true;
    config.setClipboard(options);
    world.model().setConfig(config);
    world.advance(std::chrono::seconds(2));
    world.desktop().pasteboard().copyText("one more");
    world.advance(std::chrono::seconds(2));
    EXPECT_EQ(copies(), kBeyondTheDefault + 1) << "not one deleted";

    reopen();
    world.advance(std::chrono::seconds(2));
    EXPECT_EQ(copies(), kBeyondTheDefault + 1) << "nor after a restart";
    world.desktop().serveDefaultsFrom(world.desktop().defaults());
    world.restartModel();
  }
}

}  // namespace
}  // namespace tarnwick
