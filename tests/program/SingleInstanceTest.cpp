// What a start finds, for each place its locks can or cannot be had: the runtime folder's lock
// serves where the settings folder cannot hold one, the settings folder's keeps out a program of
// another session, and with neither the start runs unguarded and says why.

#include "program/SingleInstance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
  EXPECT_NE(instance.unguardedBecause().find("no runtime folder"), std::string::npos)
      << instance.unguardedBecause();
  EXPECT_NE(instance.unguardedBecause().find(SingleInstance::homeLockPath(home.settings()).string() +
                                             ": Not a directory"),
            std::string::npos)
      << instance.unguardedBecause();
}

TEST_F(SingleInstanceTest, TheLocksAreLetGoWithTheProgramAndKept) {
  { SingleInstance first(home.settings(), home.runtime()); }
  SingleInstance next(home.settings(), home.runtime());
  EXPECT_EQ(next.standing(), Standing::first);
  EXPECT_TRUE(std::filesystem::is_regular_file(SingleInstance::homeLockPath(home.settings())));
  EXPECT_TRUE(std::filesystem::is_regular_file(SingleInstance::runtimeLockPath(home.settings(), home.runtime())));
}

}  // namespace
}  // namespace tarnwick
