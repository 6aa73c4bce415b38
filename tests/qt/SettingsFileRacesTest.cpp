// The settings store while someone else works on its file or on the store itself: a person's edit
// that lands while a write is under way, and a change that another thread's write carried.
// Writes are held at a chosen call of the file system (an await rule of support/faults) while the
// other party acts, so each moment is reached every time, without timing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "platform/SettingsFile.h"
#include "platform/SettingsValues.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/qt/QtScheduler.h"
#include "platform/runtime/ManualScheduler.h"
#include "support/Sanitized.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

using test_support::FaultRules;

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The value a file holds for a key, in its stored form; none when it holds none.
std::optional<std::string> storedIn(const std::filesystem::path& file, const std::string& key) {
  return SettingsFile::parse(bytesOf(file)).find(key);
}

// Runs `write` on this thread, held at the first call matching `hold` ("calls:pattern" as
// support/faults has them) while `act` runs on another thread; when the write never makes that
// call, `act` runs once the write is over.
void actDuringWrite(const std::string& hold, const std::function<void()>& act,
                    const std::function<void()>& write, const std::string& moreRules = {}) {
  const test_support::TemporaryFolder gateFolder{"settings-gate"};
  const std::filesystem::path gate = gateFolder.path() / "open";
  const FaultRules rules(hold + ":1:await=" + gate.string() + moreRules);
  std::atomic<bool> over{false};
  std::thread other([&] {
    while (rules.matched(0) == 0 && !over.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    act();
    putBytes(gate, "");
  });
  write();
  over = true;
  other.join();
}

// A person's edits, made through a path of their own (`hand`, a link to the file), so that the
// rules holding the store's calls never hold theirs.
struct Person {
  std::filesystem::path file;
  std::filesystem::path hand;

  // A line added at the end, as `>>` adds it.
  void append(const std::string& line) const { std::ofstream(hand, std::ios::app) << line << "\n"; }
  // A line added in an editor that saves by writing a new file and renaming it over the old.
  void saveByRename(const std::string& line) const {
    const std::filesystem::path edited = file.parent_path() / "edited-by-hand";
    putBytes(edited, bytesOf(hand) + line + "\n");
    std::filesystem::rename(edited, file);
  }
  // A line no settings file holds, written over the file in place; the bytes it left.
  std::string breakInPlace(const std::string& line) const {
    const std::string broken = bytesOf(hand) + line + "\n";
    putBytes(hand, broken);
    return broken;
  }
};

class SettingsFileRacesTest : public ::testing::Test {
 protected:
  SettingsFileRacesTest() {
    putBytes(file, "[General]\nTarnwick.flag=bool, 0\n");
    std::filesystem::create_symlink(file, person.hand);
  }

  // The kept copies beside the file, by name.
  std::vector<std::string> keptCopies() const {
    std::vector<std::string> bytes;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      if (entry.path().filename().string().find(".unreadable") != std::string::npos) {
        bytes.push_back(bytesOf(entry.path()));
      }
    }
    return bytes;
  }

  test_support::TemporaryFolder folder{"settings-races"};
  test_support::TemporaryFolder personal{"settings-person"};
  std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
  Person person{.file = file, .hand = personal.path() / "hand"};
};

enum class Edit { append, saveByRename, breakInPlace };

// The moments of a write an edit may land in: the new file made, its bytes flushed (a slow disk
// holds a write there longest), and the instant before it takes the file's name.
const std::pair<const char*, const char*> kMoments[] = {
    {"the new file is made", "open:.tmp-"},
    {"the new file is flushed", "fsync:.tmp-"},
    {"the new file takes the name", "rename:.tmp-"},
};

// An edit made while the store writes is in the file after the write, with the store's change;
// one that leaves the file not whole is kept byte for byte first.
TEST_F(SettingsFileRacesTest, AnEditThatLandsWhileAWriteIsUnderwayIsNeverLost) {
  const std::pair<const char*, Edit> edits[] = {{"a line appended", Edit::append},
                                                {"saved by rename", Edit::saveByRename},
                                                {"broken in place", Edit::breakInPlace}};
  for (const auto& [moment, hold] : kMoments) {
    for (const auto& [name, edit] : edits) {
      SCOPED_TRACE(std::string(name) + " as " + moment);
      putBytes(file, "[General]\nTarnwick.flag=bool, 0\n");
      for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path() != file) std::filesystem::remove(entry.path());
      }
      ManualScheduler scheduler;
      FileUserDefaults defaults(file, scheduler);
      defaults.setValue("Tarnwick.flag", true);
      std::string broken;
      bool saved = false;
      actDuringWrite(
          hold,
          [&, edit = edit] {
            if (edit == Edit::append) person.append("Mine.note=string, by hand");
            if (edit == Edit::saveByRename) person.saveByRename("Mine.note=string, by hand");
            if (edit == Edit::breakInPlace) broken = person.breakInPlace("half a line");
          },
          [&] { saved = defaults.synchronize(); });
      EXPECT_TRUE(saved);
      EXPECT_EQ(storedIn(file, "Tarnwick.flag"), "bool, 1");
      if (edit == Edit::breakInPlace) {
        EXPECT_EQ(keptCopies(), std::vector<std::string>{broken});
        EXPECT_EQ(bytesOf(file), "[General]\nTarnwick.flag=bool, 1\n");
      } else {
        EXPECT_EQ(storedIn(file, "Mine.note"), "string, by hand") << bytesOf(file);
        EXPECT_TRUE(keptCopies().empty());
      }
    }
  }
}

// The rule behind it, over random sequences: whatever a person does to the file at whatever
// moment of a write, every line they added is in the file once the store has written after it,
// every version they left not whole is kept byte for byte, and every change of the store that
// was answered saved is there too.
TEST_F(SettingsFileRacesTest, RandomEditsAtRandomMomentsOfWritesAreNeverLost) {
  std::mt19937 random(39);
  ManualScheduler scheduler;
  FileUserDefaults defaults(file, scheduler);
  std::map<std::string, std::string> byHand;   // key: stored value
  std::map<std::string, std::string> byStore;  // key: stored value
  std::vector<std::string> brokenVersions;
  const int rounds = test_support::kSanitized ? 12 : 40;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const std::string storeKey = "Tarnwick.k" + std::to_string(random() % 4);
    const std::int64_t value = round;
    defaults.setValue(storeKey, value);
    byStore[storeKey] = "int, " + std::to_string(value);
    const std::string handKey = "Mine.h" + std::to_string(round);
    const std::string line = handKey + "=string, " + std::to_string(round);
    const auto edit = static_cast<Edit>(random() % 3);
    const std::string hold = kMoments[random() % std::size(kMoments)].second;
    actDuringWrite(
        hold,
        [&] {
          switch (edit) {
            case Edit::append: person.append(line); break;
            case Edit::saveByRename: person.saveByRename(line); break;
            case Edit::breakInPlace:
              brokenVersions.push_back(person.breakInPlace("no setting " + std::to_string(round)));
              break;
          }
          if (edit != Edit::breakInPlace) byHand[handKey] = "string, " + std::to_string(round);
        },
        [&] { EXPECT_TRUE(defaults.synchronize()); });
    // A write after the edit, whenever it landed.
    defaults.setValue("Tarnwick.round", std::int64_t{round});
    ASSERT_TRUE(defaults.synchronize());

    const std::string text = bytesOf(file);
    for (const auto& [key, stored] : byHand)
      EXPECT_EQ(storedIn(file, key), stored) << key << "\n" << text;
    for (const auto& [key, stored] : byStore)
      EXPECT_EQ(storedIn(file, key), stored) << key << "\n" << text;
    const std::vector<std::string> kept = keptCopies();
    for (const std::string& broken : brokenVersions) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), broken), kept.end()) << broken;
    }
  }
}

// --- What synchronize() answers for ---

// One round of two threads on one store: this thread (the carrier) sets its values and writes,
// its write held at the new file's flush; meanwhile the asker sets its values, some of which the
// carrier's write already holds, and once that write is over asks whether its own are saved.
struct TwoThreads {
  std::map<std::string, std::int64_t> carrierSets = {};
  std::map<std::string, std::int64_t> askerSets = {};
  std::string faults = {};  // more rules, for the carrier's write
  bool carrierSaved = false;
  bool askerSaved = false;
  std::map<std::string, std::optional<std::string>> askerFound = {};  // on disk, as it was told

  void run(FileUserDefaults& defaults, const std::filesystem::path& file) {
    const test_support::TemporaryFolder gateFolder{"settings-gate"};
    const std::filesystem::path gate = gateFolder.path() / "open";
    const FaultRules rules("fsync:.tmp-:1:await=" + gate.string() + faults);
    for (const auto& [key, value] : carrierSets) defaults.setValue(key, value);
    std::atomic<bool> carried{false};
    std::thread asker([&] {
      while (rules.matched(0) == 0 && !carried.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      for (const auto& [key, value] : askerSets) defaults.setValue(key, value);
      putBytes(gate, "");
      while (!carried.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      askerSaved = defaults.synchronize();
      for (const auto& [key, value] : askerSets) askerFound[key] = storedIn(file, key);
    });
    carrierSaved = defaults.synchronize();
    carried = true;
    asker.join();
  }
};

class SettingsFileAnswersTest : public ::testing::Test {
 protected:
  ~SettingsFileAnswersTest() override {
    defaults.reset();
    threads.shutdown();
  }

  const test_support::TemporaryFolder folder{"settings-answers"};
  const std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
  // Real threads post their reports to it: the real scheduler.
  QtScheduler threads;
  std::unique_ptr<FileUserDefaults> defaults = std::make_unique<FileUserDefaults>(file, threads);
};

// The asker's value is the one the carrier's write carries, so asking changed nothing; the
// carrier's write fails, and the asker must hear that its value is not saved.
TEST_F(SettingsFileAnswersTest, AValueAnotherThreadsFailedWriteCarriedIsNotReportedSaved) {
  TwoThreads round{.carrierSets = {{"Tarnwick.journal", 1}},
                   .askerSets = {{"Tarnwick.journal", 1}},
                   .faults = ";rename:.tmp-:1:EIO"};
  round.run(*defaults, file);
  EXPECT_FALSE(round.carrierSaved);
  EXPECT_EQ(round.askerFound["Tarnwick.journal"], std::nullopt);
  EXPECT_FALSE(round.askerSaved) << "its value is not on disk";
}

// The rule, over random rounds: a thread told "saved" finds every value it asked for on disk,
// whether its asking made a change or found the value held already, whatever became of the
// other thread's write (saved, failed at the rename, renamed but its folder flush failed).
TEST_F(SettingsFileAnswersTest, ASavedAnswerMeansEveryValueTheThreadAskedForIsOnDisk) {
  std::mt19937 random(6);
  const std::string faults[] = {"", ";rename:.tmp-:1:EIO",
                                ";fsync:" + folder.path().string() + ":2:EIO"};
  int saved = 0;
  const int rounds = test_support::kSanitized ? 10 : 40;
  for (int index = 0; index < rounds; ++index) {
    SCOPED_TRACE(index);
    // The carrier always writes something of its own.
    TwoThreads round{.carrierSets = {{"Tarnwick.carrier", index}},
                     .askerSets = {},
                     .faults = faults[random() % std::size(faults)]};
    for (int key = 0; key < 3; ++key) {
      const std::string name = "Tarnwick.k" + std::to_string(key);
      if (random() % 2) round.carrierSets[name] = random() % 2;
      if (random() % 2) round.askerSets[name] = random() % 2;
    }
    round.run(*defaults, file);
    if (!round.askerSaved) continue;
    ++saved;
    for (const auto& [key, value] : round.askerSets) {
      EXPECT_EQ(round.askerFound[key], "int, " + std::to_string(value)) << key << round.faults;
    }
  }
  EXPECT_GT(saved, rounds / 4) << "the rule was put to the test";
}

}  // namespace
}  // namespace tarnwick
