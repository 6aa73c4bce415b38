// The settings store where the file system fails it or a person works on its file: links,
// owners, hand edits, folders that refuse a flush, files that are no files, leftovers of a kill.
// Failures are injected at chosen calls (support/faults/SystemFaults.h).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/SettingsFile.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/runtime/ManualScheduler.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

using test_support::FaultRules;

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SettingsFileFaultsTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileUserDefaults> open() {
    return std::make_unique<FileUserDefaults>(file, scheduler);
  }
  std::vector<std::string> namesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ManualScheduler scheduler;
  test_support::TemporaryFolder folder{"settings-faults"};
  std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
};

// A settings file kept with a person's dotfiles is a link: the link stays, and its target gets
// the bytes, also when it does not exist yet.
TEST_F(SettingsFileFaultsTest, ALinkStaysALinkAndItsTargetIsWritten) {
  std::filesystem::create_directory(folder.path() / "dotfiles");
  const std::filesystem::path target = folder.path() / "dotfiles" / "tarnwick.ini";
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling" : "to a file");
    std::filesystem::remove(file);
    std::filesystem::remove(target);
    if (!dangling) writeBytes(target, "[General]\nMine=string, kept\n");
    std::filesystem::create_symlink("dotfiles/tarnwick.ini", file);
    auto defaults = open();
    defaults->setValue("Tarnwick.flag", true);
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(fileBytes(target), dangling
                                     ? "[General]\nTarnwick.flag=bool, 1\n"
                                     : "[General]\nMine=string, kept\nTarnwick.flag=bool, 1\n");
  }
}

// A run as root on the user's home (sudo) leaves the file as it found it: the user's, with its
// bits, so the user's own runs can still save.
TEST_F(SettingsFileFaultsTest, AReplacedFileKeepsItsOwnerAndBits) {
  writeBytes(file, "[General]\nTarnwick.flag=bool, 0\n");
  ::chmod(file.c_str(), 0640);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  }
  auto defaults = open();
  defaults->setValue("Tarnwick.flag", true);
  ASSERT_TRUE(defaults->synchronize());
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }
}

// A section a person added while the program ran is still there after the program's next
// write; a hand edit that leaves the file not whole is kept byte for byte, and said.
TEST_F(SettingsFileFaultsTest, HandEditsMadeWhileTheStoreRunsAreKept) {
  writeBytes(file, "[General]\nTarnwick.flag=bool, 0\n");
  auto defaults = open();
  defaults->setValue("Tarnwick.flag", true);
  ASSERT_TRUE(defaults->synchronize());

  std::ofstream(file, std::ios::app) << "\n[Mine]\nnote=string, by hand\n";
  defaults->setValue("Tarnwick.count", std::int64_t{2});
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(fileBytes(file),
            "[General]\nTarnwick.flag=bool, 1\nTarnwick.count=int, 2\n\n[Mine]\nnote=string, by "
            "hand\n");
  EXPECT_TRUE(defaults->unreadableFileCopies().empty());

  const std::string broken = "[General]\nTarnwick.flag=bool, 1\nhalf a line\n";
  writeBytes(file, broken);
  defaults->setValue("Tarnwick.count", std::int64_t{3});
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_EQ(fileBytes(folder.path() / "app.tarnwick.mac.ini.unreadable"), broken);
  EXPECT_EQ(defaults->unreadableFileCopies(),
            std::vector<std::string>{"app.tarnwick.mac.ini.unreadable"});
  EXPECT_EQ(fileBytes(file), "[General]\nTarnwick.flag=bool, 1\nTarnwick.count=int, 3\n");
}

// In a folder the user may write but not read, the rename gets through and the folder cannot be
// flushed: the change is saved, the good file is never set aside, and the flush is tried again
// with the next write.
TEST_F(SettingsFileFaultsTest, AFolderThatCannotBeFlushedDoesNotUndoASave) {
  writeBytes(file, "[General]\nTarnwick.flag=bool, 0\n");
  auto defaults = open();
  std::vector<bool> heard;
  const Subscription watch = defaults->onWritten([&](bool saved) { heard.push_back(saved); });
  {
    FaultRules faults("opendir:" + folder.path().string() + ":*:EACCES");
    for (const std::int64_t count : {1, 2}) {
      defaults->setValue("Tarnwick.count", count);
      EXPECT_TRUE(defaults->synchronize());
      scheduler.runUntilIdle();
      EXPECT_EQ(defaults->integer("Tarnwick.count"), count);
    }
    EXPECT_GE(faults.matched(0), 2u) << "the flush was tried again";
  }
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));
  EXPECT_EQ(SettingsFile::parse(fileBytes(file)).find("Tarnwick.count"), "int, 2");
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"app.tarnwick.mac.ini"});
}

// Only a regular file is read: a FIFO does not hang the start, a link to a device does not fill
// memory. Neither is written over.
TEST_F(SettingsFileFaultsTest, WhatIsNoRegularFileIsNeitherReadNorReplaced) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
    std::filesystem::remove(file);
    if (fifo) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", file);
    }
    auto defaults = open();
    EXPECT_TRUE(defaults->read("Tarnwick.flag").unreadable());
    defaults->setValue("Tarnwick.flag", true);
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(std::filesystem::is_fifo(file), fifo);
    EXPECT_EQ(std::filesystem::is_symlink(file), !fifo);
  }
}

// The store never writes a file it would refuse to read: the change is refused, and said.
TEST_F(SettingsFileFaultsTest, AChangeThatWouldPassTheSizeLimitIsRefused) {
  auto defaults = open();
  std::vector<bool> heard;
  const Subscription watch = defaults->onWritten([&](bool saved) { heard.push_back(saved); });
  defaults->setValue("Tarnwick.small", true);
  defaults->setValue("Tarnwick.huge", std::string(SettingsFile::kMaxSize, 'x'));
  EXPECT_TRUE(defaults->read("Tarnwick.huge").absent());
  EXPECT_FALSE(defaults->synchronize()) << "a change made before the call is not on disk";
  scheduler.runUntilIdle();
  EXPECT_EQ(heard.front(), false);
  EXPECT_EQ(open()->boolean("Tarnwick.small"), true);
  EXPECT_LT(std::filesystem::file_size(file), 100u);
}

// What the file already holds is not written again: a value set and set back before the write.
TEST_F(SettingsFileFaultsTest, ContentThatDidNotChangeIsNotWrittenAgain) {
  auto defaults = open();
  defaults->setValue("Tarnwick.pointerOverrides", Data{'{', '}'});
  ASSERT_TRUE(defaults->synchronize());
  const std::size_t writes = defaults->fileWrites();
  defaults->setValue("Tarnwick.pointerOverrides", Data{'[', ']'});
  defaults->setValue("Tarnwick.pointerOverrides", Data{'{', '}'});
  EXPECT_TRUE(defaults->synchronize());
  scheduler.advance(FileUserDefaults::kWriteDelay);
  EXPECT_EQ(defaults->fileWrites(), writes);
}

// A run killed mid-write leaves its temporary file; the next start removes it, and nothing else.
TEST_F(SettingsFileFaultsTest, TemporaryFilesOfAnEndedRunAreRemovedAtTheNextStart) {
  writeBytes(file, "[General]\nTarnwick.flag=bool, 1\n");
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string leftover = "app.tarnwick.mac.ini.tmp-" + std::to_string(ended) + "-0-7";
  const std::string ours = "app.tarnwick.mac.ini.tmp-" + std::to_string(::getpid()) + "-0-7";
  writeBytes(folder.path() / leftover, "[General]\n");
  writeBytes(folder.path() / ours, "[General]\n");
  writeBytes(folder.path() / "other.ini.tmp-1-0-7", "x");
  auto defaults = open();
  EXPECT_EQ(namesInFolder(),
            (std::vector<std::string>{"app.tarnwick.mac.ini", ours, "other.ini.tmp-1-0-7"}));
  EXPECT_EQ(defaults->boolean("Tarnwick.flag"), true);
}

}  // namespace
}  // namespace tarnwick
