// What a start finds, for each place its locks can or cannot be had: the runtime folder's lock
// serves where the settings folder cannot hold one, the settings folder's keeps out a program of
// another session, and with neither the start runs unguarded and says why.

#include "program/SingleInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/ProgramApplication.h"
#include "support/TemporaryFolder.h"

namespace tarnwick {
namespace {

using Standing = SingleInstance::Standing;
using test_support::TemporaryFolder;

// A home with a settings folder and two sessions' runtime folders.
class Home {
 public:
  Home() {
    std::filesystem::create_directories(runtime());
    std::filesystem::create_directories(otherRuntime());
  }

  std::filesystem::path settings() const { return folder_.path() / "config" / "app.tarnwick.mac.ini"; }
  std::filesystem::path runtime() const { return folder_.path() / "runtime"; }
  std::filesystem::path otherRuntime() const { return folder_.path() / "other-session"; }
  void fileForSettingsFolder() const { std::ofstream(settings().parent_path()) << "a file"; }

 private:
  TemporaryFolder folder_{"single-instance"};
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::startProgramApplication("single-instance"); }

  Home home;
};

TEST_F(SingleInstanceTest, WhatTheFirstAndASecondStartFind) {
  struct Places {
    const char* name;
    bool settingsFolderUsable;
    bool runtimeFolder;
    Standing first;
    Standing second;
  };
  const Places cases[] = {
      {"both", true, true, Standing::first, Standing::handOver},
      {"a file for the settings folder", false, true, Standing::first, Standing::handOver},
      {"no runtime folder", true, false, Standing::first, Standing::runningElsewhere},
      {"neither", false, false, Standing::unguarded, Standing::unguarded},
  };
  for (const Places& places : cases) {
    SCOPED_TRACE(places.name);
    const Home fresh;
    if (!places.settingsFolderUsable) fresh.fileForSettingsFolder();
    const std::filesystem::path runtime = places.runtimeFolder ? fresh.runtime() : "";
    SingleInstance first(fresh.settings(), runtime);
    EXPECT_EQ(first.standing(), places.first);
    SingleInstance second(fresh.settings(), runtime);
    EXPECT_EQ(second.standing(), places.second);
  }
}

TEST_F(SingleInstanceTest, AProgramOfAnotherSessionKeepsTheSettingsFile) {
  SingleInstance running(home.settings(), home.runtime());
  ASSERT_EQ(running.standing(), Standing::first);
  SingleInstance elsewhere(home.settings(), home.otherRuntime());
  EXPECT_EQ(elsewhere.standing(), Standing::runningElsewhere);
  // The start that found it so keeps no lock of its session: the next there is told the same,
  // not sent to hand over to a start that is ending.
  SingleInstance again(home.settings(), home.otherRuntime());
  EXPECT_EQ(again.standing(), Standing::runningElsewhere);
  SingleInstance here(home.settings(), home.runtime());
  EXPECT_EQ(here.standing(), Standing::handOver);
}

TEST_F(SingleInstanceTest, UnguardedSaysWhereAndWhy) {
  home.fileForSettingsFolder();
  SingleInstance instance(home.settings(), "");
  ASSERT_EQ(instance.standing(), Standing::unguarded);
  EXPECT_NE(instance.problem().find("no runtime folder"), std::string::npos)
      << instance.problem();
  EXPECT_NE(instance.problem().find(SingleInstance::homeLockPath(home.settings()).string() +
                                             ": Not a directory"),
            std::string::npos)
      << instance.problem();
}

TEST_F(SingleInstanceTest, TheLocksAreLetGoWithTheProgramAndKept) {
  { SingleInstance first(home.settings(), home.runtime()); }
  SingleInstance next(home.settings(), home.runtime());
  EXPECT_EQ(next.standing(), Standing::first);
  EXPECT_TRUE(std::filesystem::is_regular_file(SingleInstance::homeLockPath(home.settings())));
  EXPECT_TRUE(std::filesystem::is_regular_file(SingleInstance::runtimeLockPath(home.settings(), home.runtime())));
}

// What another user, or a run as another user, may leave at the path of the settings file's lock
// while no program runs; the descriptor an outsider holds it with, or -1.
int leaveAtLock(const std::filesystem::path& lock, int kind) {
  std::filesystem::remove(lock);
  switch (kind) {
    case 0: {  // another user's private file (the user's own where the test may not give it away)
      std::ofstream(lock) << "";
      [[maybe_unused]] const int owned = ::chown(lock.c_str(), 65534, 65534);
      ::chmod(lock.c_str(), 0600);
      return -1;
    }
    case 1: {  // the user's own file open to others, held by one who opened it then
      std::ofstream(lock) << "";
      ::chmod(lock.c_str(), 0644);
      const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    case 2:  // a link to a file elsewhere
      std::filesystem::create_symlink(lock.parent_path().parent_path() / "elsewhere", lock);
      return -1;
    case 3:
      ::mkfifo(lock.c_str(), 0666);
      return -1;
    default:  // nothing
      return -1;
  }
}

// The rule, over random sequences of starts in three sessions, ends of the running program, and
// files left at the lock's path in between (fixed seed): while a program runs, a start of its
// session hands over and one of another session is told it runs elsewhere; with none running, a
// start runs and holds the settings file's lock.
TEST_F(SingleInstanceTest, OneProgramRunsWhateverWasLeftAtTheLockPath) {
  constexpr int kSessions = 3;
  std::vector<std::filesystem::path> runtimes;
  for (int session = 0; session < kSessions; ++session) {
    runtimes.push_back(home.runtime() / std::to_string(session));
    std::filesystem::create_directories(runtimes.back());
  }
  const std::filesystem::path lock = SingleInstance::homeLockPath(home.settings());
  std::filesystem::create_directories(lock.parent_path());
  std::mt19937 random(39);
  std::unique_ptr<SingleInstance> running;
  int runningSession = -1;
  std::vector<int> outsiders;
  for (int step = 0; step < 300; ++step) {
    const int action = std::uniform_int_distribution<int>(0, 5)(random);
    if (action == 0) {
      running.reset();
    } else if (action == 1 && !running) {
      outsiders.push_back(leaveAtLock(lock, std::uniform_int_distribution<int>(0, 4)(random)));
    } else {
      const int session = std::uniform_int_distribution<int>(0, kSessions - 1)(random);
      SCOPED_TRACE("step " + std::to_string(step) + ", session " + std::to_string(session));
      auto start = std::make_unique<SingleInstance>(home.settings(), runtimes[session]);
      if (!running) {
        ASSERT_EQ(start->standing(), Standing::first) << start->problem();
        ASSERT_TRUE(start->holdsSettingsFile()) << start->problem();
        running = std::move(start);
        runningSession = session;
      } else {
        ASSERT_EQ(start->standing(),
                  session == runningSession ? Standing::handOver : Standing::runningElsewhere);
      }
    }
  }
  for (const int fd : outsiders) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace
}  // namespace tarnwick
