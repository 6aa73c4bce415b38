// The injected failures reach the calls they name, and only those: a test that stages a full
// disk must not pass because the failure never happened, or fail on a file it did not aim at.

#include "support/faults/SystemFaults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/TemporaryFolder.h"

namespace tarnwick {
namespace {

using test_support::FaultRules;
using test_support::TemporaryFolder;

class SystemFaultsTest : public ::testing::Test {
 protected:
  std::filesystem::path file(const std::string& name) {
    const auto path = folder_.path() / name;
    std::ofstream(path) << "bytes";
    return path;
  }

  TemporaryFolder folder_{"faults"};
};

// The outcome of one call with errno, 0 when it succeeded.
int errorOf(int result) { return result < 0 ? errno : 0; }

TEST_F(SystemFaultsTest, FailsTheCallsOfTheNamedPathInTheirTurn) {
  const auto settings = file("settings.ini");
  const auto other = file("other.ini");
  FaultRules rules("rename:settings.ini:2:EACCES;fsync:settings:3+:EIO");

  const auto renamed = folder_.path() / "renamed";
  EXPECT_EQ(errorOf(::rename(other.c_str(), renamed.c_str())), 0) << "another file";
  EXPECT_EQ(errorOf(::rename(settings.c_str(), settings.c_str())), 0) << "its first rename";
  EXPECT_EQ(errorOf(::rename(settings.c_str(), renamed.c_str())), EACCES) << "its second";
  EXPECT_TRUE(std::filesystem::exists(settings)) << "a failed call changes nothing";
  EXPECT_EQ(errorOf(::rename(renamed.c_str(), settings.c_str())), 0) << "matched by its target";
  EXPECT_EQ(rules.matched(0), 3u);

  const int fd = ::open(settings.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(errorOf(::fsync(fd)), 0);
  EXPECT_EQ(errorOf(::fsync(fd)), 0);
  EXPECT_EQ(errorOf(::fsync(fd)), EIO) << "a descriptor is matched by the path it was opened under";
  EXPECT_EQ(errorOf(::fsync(fd)), EIO);
  ::close(fd);
}

TEST_F(SystemFaultsTest, TellsOpeningsForWritingFromReadingAndFolders) {
  const auto settings = file("settings.ini");
  FaultRules rules("openwrite,opendir:*:*:EROFS");

  const int reading = ::open(settings.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(reading, 0);
  ::close(reading);
  EXPECT_EQ(errorOf(::open(settings.c_str(), O_WRONLY | O_CLOEXEC)), EROFS);
  EXPECT_EQ(errorOf(::open((folder_.path() / "new").c_str(), O_RDONLY | O_CREAT, 0600)), EROFS);
  EXPECT_EQ(errorOf(::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY)), EROFS);
  EXPECT_EQ(errorOf(::openat(AT_FDCWD, settings.c_str(), O_RDWR)), EROFS);
}

TEST_F(SystemFaultsTest, WritesHalfOnAShortWriteAndLogsTheCallsAsked) {
  const auto log = folder_.path() / "calls.log";
  const auto settings = file("settings.ini");
  FaultRules rules("write:settings.ini:1:short;unlink,mkdir:*:*:log;log=" + log.string());

  const int fd = ::open(settings.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "12345678", 8), 4);
  EXPECT_EQ(::write(fd, "12345678", 8), 8);
  ::close(fd);
  EXPECT_EQ(std::filesystem::file_size(settings), 12u);

  ::mkdir((folder_.path() / "made").c_str(), 0700);
  ::unlink(settings.c_str());
  std::ifstream in(log);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logged, "mkdir " + (folder_.path() / "made").string() + "\nunlink " + settings.string() +
                        "\n");
  EXPECT_FALSE(std::filesystem::exists(settings)) << "a logged call is made";
}

TEST_F(SystemFaultsTest, RulesEndWithTheirScope) {
  const auto settings = file("settings.ini");
  {
    FaultRules rules("unlink:*:*:EBUSY");
    EXPECT_EQ(errorOf(::unlink(settings.c_str())), EBUSY);
  }
  EXPECT_EQ(errorOf(::unlink(settings.c_str())), 0);
}

TEST_F(SystemFaultsTest, LocksCanBeDelayedAndFailed) {
  const auto lock = file("lock");
  const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    FaultRules rules("flock:lock:1:delay=1-2ms;flock:lock:2:EAGAIN");
    EXPECT_EQ(errorOf(::flock(fd, LOCK_EX | LOCK_NB)), 0);
    EXPECT_EQ(errorOf(::flock(fd, LOCK_EX | LOCK_NB)), EAGAIN);
  }
  ::close(fd);
}

// As an NFS client has it: an exclusive flock wants a descriptor open for writing.
TEST_F(SystemFaultsTest, TellsLocksOnDescriptorsOpenOnlyForReading) {
  const auto lock = file("lock");
  const int readOnly = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  const int forWriting = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  ASSERT_GE(forWriting, 0);
  {
    FaultRules rules("flockread:lock:*:EBADF");
    EXPECT_EQ(errorOf(::flock(readOnly, LOCK_EX | LOCK_NB)), EBADF);
    EXPECT_EQ(errorOf(::flock(forWriting, LOCK_EX | LOCK_NB)), 0);
  }
  ::close(readOnly);
  ::close(forWriting);
}

TEST_F(SystemFaultsTest, HoldsACallUntilAFileAppears) {
  const auto lock = file("lock");
  const auto go = folder_.path() / "go";
  FaultRules rules("open:lock:1:await=" + go.string());
  std::atomic<bool> opened{false};
  std::thread start([&] {
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    opened = fd >= 0;
    ::close(fd);
  });
  // Held: the open has not returned while the file is missing.
  while (rules.matched(0) == 0) std::this_thread::yield();
  EXPECT_FALSE(opened);
  std::ofstream(go) << "";
  start.join();
  EXPECT_TRUE(opened);
}

using SystemFaultsDeathTest = SystemFaultsTest;

TEST_F(SystemFaultsDeathTest, KillsBeforeOrAfterTheCall) {
  const auto from = file("from");
  const auto to = folder_.path() / "to";
  EXPECT_EXIT(
      {
        tarnwick_faults_set("rename:from:1:kill");
        ::rename(from.c_str(), to.c_str());
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(std::filesystem::exists(from)) << "killed before renaming";

  EXPECT_EXIT(
      {
        tarnwick_faults_set("rename:from:1:killafter");
        ::rename(from.c_str(), to.c_str());
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(std::filesystem::exists(to)) << "killed after renaming";
}

}  // namespace
}  // namespace tarnwick
