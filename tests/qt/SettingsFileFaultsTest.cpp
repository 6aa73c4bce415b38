// The settings store where the file system fails it or a person works on its file: links,
// owners, hand edits, folders that refuse a flush, files that are no files, leftovers of a kill.
// Failures are injected at chosen calls (support/faults/SystemFaults.h).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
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

// After the rename, the change is saved once the folder is flushed. In a folder the user may
// write but not read, it cannot be: the change counts as saved all the same (nothing more can be
// done), and the flush is tried again with the next write. A flush that fails with an I/O error
// may have lost the rename: the change is not saved, the user hears so, and what the file holds
// is saved once a later flush gets through, with the next write or synchronize().
TEST_F(SettingsFileFaultsTest, AChangeIsSavedOnlyOnceItsFolderIsFlushedOrCannotBe) {
  struct Case {
    const char* name;
    std::string rule;
    std::vector<bool> heard;  // by onWritten: the first change, then a synchronize() after it
  };
  const std::string in = folder.path().string();
  const Case cases[] = {
      {"a folder that cannot be opened", "opendir:" + in + ":*:EACCES", {true}},
      // The first write's calls: the new file's flush, then the folder's.
      {"a flush that fails with EIO", "fsync:" + in + ":2:EIO", {false, true}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    writeBytes(file, "[General]\nTarnwick.flag=bool, 0\n");
    auto defaults = open();
    std::vector<bool> heard;
    const Subscription watch = defaults->onWritten([&](bool saved) { heard.push_back(saved); });
    {
      FaultRules faults(test.rule);
      defaults->setValue("Tarnwick.count", std::int64_t{1});
      EXPECT_EQ(defaults->synchronize(), test.heard.front());
      EXPECT_EQ(defaults->integer("Tarnwick.count"), 1) << "the file holds it";
      EXPECT_TRUE(defaults->synchronize()) << "nothing since: the folder is flushed again";
      scheduler.runUntilIdle();
      EXPECT_EQ(heard, test.heard);
      EXPECT_GE(faults.matched(0), 2u) << "the flush was tried again";
    }

    defaults->setValue("Tarnwick.count", std::int64_t{2});
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(SettingsFile::parse(fileBytes(file)).find("Tarnwick.count"), "int, 2");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"app.tarnwick.mac.ini"});
  }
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

// A file found not whole may be of any size, so it is kept on the write queue, never by the
// thread that opens the store (the program's main thread, at its start); once kept, the user can
// be told where.
TEST_F(SettingsFileFaultsTest, AFileFoundNotWholeIsKeptOnTheWriteQueue) {
  const std::string broken = "[General]\nTarnwick.flag=bool, 1\nhalf a line\n";
  writeBytes(file, broken);
  auto defaults = open();
  std::vector<bool> heard;
  const Subscription watch = defaults->onWritten([&](bool saved) { heard.push_back(saved); });
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"app.tarnwick.mac.ini"});
  EXPECT_EQ(defaults->unreadableFileCopies(), std::vector<std::string>{""}) << "not kept yet";
  EXPECT_TRUE(defaults->read("Tarnwick.other").unreadable());

  scheduler.runUntilIdle();
  EXPECT_EQ(fileBytes(folder.path() / "app.tarnwick.mac.ini.unreadable"), broken);
  EXPECT_EQ(defaults->unreadableFileCopies(),
            std::vector<std::string>{"app.tarnwick.mac.ini.unreadable"});
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_EQ(fileBytes(file), broken) << "nothing written over it for the keeping";
}

// Where `file` keeps its data: the bytes its blocks take on the disk.
std::uintmax_t allocated(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_blocks) * 512 : 0;
}

// A small tmpfs of the test's own, where this machine lets the test mount one.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

// A settings file that is no settings file by its size costs the keeping neither the disk nor
// long: the holes of a sparse file stay holes in the copy, and a file of more data than a copy
// may take, or than its disk has room for, is kept by a second name for the same file. Either
// way the first change is saved over it, and its bytes are kept.
TEST_F(SettingsFileFaultsTest, ALargeOrSparseFileIsKeptWithoutFillingItsDisk) {
  constexpr std::uintmax_t kGiB = 1u << 30;
  struct Case {
    const char* name;
    std::string diskSize;  // empty: the test's own folder
    std::uintmax_t size;   // how long the file is
    std::uintmax_t data;   // how much of it is data, from its start
    bool linked;           // kept by a second name for the same file
  };
  const Case cases[] = {
      {"a sparse file of 1 GiB", "", kGiB, 0, false},
      {"a sparse file of 10 GiB on a disk of 32 MiB", "32m", 10 * kGiB, 0, false},
      // A copy would fit, but leave too little room for the file's next versions.
      {"24 MiB of data on a disk of 56 MiB", "56m", 24u << 20, 24u << 20, true},
  };
  const std::string head = "[General]\nTarnwick.flag=bool, 1\nhalf a line\n";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::filesystem::path where = folder.path() / "disk";
    std::filesystem::create_directories(where);
    std::optional<SmallDisk> disk;
    if (!test.diskSize.empty()) disk.emplace(where, test.diskSize);
    if (disk && !disk->mounted()) {
      std::cout << "[ SKIPPED  ] no tmpfs can be mounted here: " << test.name << "\n";
      continue;
    }
    const std::filesystem::path settings = where / "app.tarnwick.mac.ini";
    {
      std::ofstream out(settings, std::ios::binary);
      out << head << std::string(test.data > head.size() ? test.data - head.size() : 0, 'x');
    }
    std::filesystem::resize_file(settings, test.size);
    const std::string tail = "the end of it";
    {
      std::fstream out(settings, std::ios::binary | std::ios::in | std::ios::out);
      out.seekp(static_cast<std::streamoff>(test.size - tail.size()));
      out << tail;
    }
    struct stat before {};
    ASSERT_EQ(::stat(settings.c_str(), &before), 0);

    auto defaults = std::make_unique<FileUserDefaults>(settings, scheduler);
    scheduler.runUntilIdle();
    const std::filesystem::path kept = where / "app.tarnwick.mac.ini.unreadable";
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_LT(allocated(kept), std::max<std::uintmax_t>(allocated(settings), 1u << 20) + (1u << 20))
        << "no more of the disk than the file's own data";
    defaults->setValue("Tarnwick.count", std::int64_t{1});
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_LT(std::filesystem::file_size(settings), 100u);

    struct stat copy {};
    ASSERT_EQ(::stat(kept.c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, before.st_size);
    EXPECT_EQ(copy.st_ino == before.st_ino, test.linked);
    std::ifstream in(kept, std::ios::binary);
    std::string start(head.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, head);
    in.seekg(static_cast<std::streamoff>(test.size - tail.size()));
    std::string end(tail.size(), '\0');
    in.read(end.data(), static_cast<std::streamsize>(end.size()));
    EXPECT_EQ(end, tail);
    defaults.reset();
    std::filesystem::remove(settings);
    std::filesystem::remove(kept);
  }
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
