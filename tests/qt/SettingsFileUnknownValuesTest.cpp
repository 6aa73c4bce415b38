// The settings store never writes a change over a value it did not see: a value someone else
// stored after the change was made (a hand edit), or one it could not read then (a file that
// could not be opened, a read error) and can now. Such a change is not written, and said so;
// the value on disk is what the store then holds. Failures are injected at chosen calls
// (support/faults/SystemFaults.h).

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "platform/SettingsFile.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/qt/QtScheduler.h"
#include "platform/runtime/ManualScheduler.h"
#include "support/EventLoopWaits.h"
#include "support/TemporaryFolder.h"
#include "support/faults/BytesOnDisk.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

using test_support::FaultRules;

constexpr const char* kReadsFail = "openread:app.tarnwick.mac.ini:*:EACCES";

// Read past the failures the test injects.
std::string textOnDisk(const std::filesystem::path& path) { return test_support::bytesOnDisk(path); }

// As an editor saves: beside the file, then renamed over it.
void saveAsAnEditorDoes(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path beside = path.string() + ".editing";
  std::ofstream(beside, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::rename(beside, path);
}

// What a key holds as the store sees it: a stored text, none (absent), or unknown.
struct KeyOnDiskModel {
  bool known = true;
  std::optional<std::string> text;
  friend bool operator==(const KeyOnDiskModel&, const KeyOnDiskModel&) = default;
};

class SettingsFileUnknownValuesTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileUserDefaults> open() {
    return std::make_unique<FileUserDefaults>(file, scheduler);
  }
  std::optional<std::string> onDisk(const std::string& key) {
    return SettingsFile::parse(textOnDisk(file)).find(key);
  }

  ManualScheduler scheduler;
  test_support::TemporaryFolder folder{"unknown-values"};
  std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
};

TEST_F(SettingsFileUnknownValuesTest, AChangeIsWrittenOnlyOverTheValueItWasMadeOver) {
  // A hand edit between the change and its write: the edit stays, the store takes it.
  saveAsAnEditorDoes(file, "[General]\nA=string, 1\nB=string, 1\n");
  auto defaults = open();
  std::vector<bool> heard;
  const Subscription watch = defaults->onWritten([&](bool saved) { heard.push_back(saved); });
  defaults->setValue("A", std::string("2"));
  defaults->setValue("B", std::string("2"));
  saveAsAnEditorDoes(file, "[General]\nA=string, by hand\nB=string, 1\n");
  EXPECT_FALSE(defaults->synchronize()) << "a change made before the call is not on disk";
  scheduler.runUntilIdle();
  EXPECT_EQ(heard, std::vector<bool>{true}) << "the write itself went through";
  EXPECT_EQ(onDisk("A"), "string, by hand");
  EXPECT_EQ(onDisk("B"), "string, 2") << "what nobody else changed is written";
  EXPECT_EQ(defaults->string("A"), "by hand");
  defaults->setValue("A", std::string("3"));
  EXPECT_TRUE(defaults->synchronize()) << "a change made over what the store has seen";
  EXPECT_EQ(onDisk("A"), "string, 3");

  // Opened while the file cannot be read: changes are made over values not known; once it can
  // be read, only a key that turns out to be absent is written.
  saveAsAnEditorDoes(file, "[General]\nA=string, mine\n");
  {
    FaultRules unreadable(kReadsFail);
    defaults = open();
    EXPECT_TRUE(defaults->read("A").unreadable());
    defaults->setValue("A", std::string("default"));
    defaults->setValue("C", std::string("new"));
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(textOnDisk(file), "[General]\nA=string, mine\n") << "nothing written over it";
    defaults->setValue("A", std::string("default"));
    defaults->setValue("C", std::string("new"));
  }
  EXPECT_FALSE(defaults->synchronize());
  EXPECT_EQ(textOnDisk(file), "[General]\nA=string, mine\nC=string, new\n");
  EXPECT_EQ(defaults->string("A"), "mine");
  EXPECT_TRUE(defaults->unreadableFileCopies().empty()) << "a file that reads whole is not kept";

  // A file that cannot be read any more: the store keeps what it knew, and writes nothing.
  {
    FaultRules unreadable(kReadsFail);
    saveAsAnEditorDoes(file, "[General]\nA=string, mine\nC=string, new\nD=string, by hand\n");
    defaults->setValue("A", std::string("4"));
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(defaults->string("A"), "mine") << "the change was dropped, not what was read";
    EXPECT_EQ(defaults->string("C"), "new");
  }
  defaults->setValue("A", std::string("4"));
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(textOnDisk(file), "[General]\nA=string, 4\nC=string, new\nD=string, by hand\n");

  // A hand edit read between two changes of a key not yet written: the second is made over the
  // first, which was made over what the store saw before the edit.
  defaults->setValue("A", std::string("5"));
  saveAsAnEditorDoes(file, "[General]\nA=string, by hand again\n");
  EXPECT_TRUE(defaults->readAgainIfChanged());
  EXPECT_EQ(defaults->string("A"), "5") << "the change not yet written is what the store holds";
  defaults->setValue("A", std::string("6"));
  EXPECT_FALSE(defaults->synchronize());
  EXPECT_EQ(textOnDisk(file), "[General]\nA=string, by hand again\n");
}

// A hand edit that leaves the file not whole: the file is kept aside, and the keys whose lines
// were lost keep the values the store knew, rather than going missing from the file written.
TEST_F(SettingsFileUnknownValuesTest, LinesLostToABrokenEditKeepTheValuesTheStoreKnew) {
  saveAsAnEditorDoes(file, "[General]\nA=string, 1\nB=string, 1\n");
  auto defaults = open();
  const std::string broken = "[General]\nA=string, \"1\nB=string, 2\n";
  saveAsAnEditorDoes(file, broken);
  defaults->setValue("C", std::string("3"));
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(textOnDisk(folder.path() / "app.tarnwick.mac.ini.unreadable"), broken);
  EXPECT_EQ(onDisk("A"), "string, 1");
  EXPECT_EQ(onDisk("B"), "string, 2");
  EXPECT_EQ(onDisk("C"), "string, 3");
}

// The store's changes, hand edits of the same keys, reads that fail for a while, looks at the file
// between writes, in random order. Checked against the rule
// itself: a change goes over the value the store saw when it was made, or over nothing.
TEST_F(SettingsFileUnknownValuesTest, NoValueTheStoreDidNotSeeIsWrittenOver) {
  constexpr int kKeys = 4;
  constexpr int kSteps = 400;
  using Value = KeyOnDiskModel;
  struct Pending {
    std::optional<std::string> text;
    Value over;
  };
  std::mt19937 random(7331);
  const auto keyName = [](int k) { return "K" + std::to_string(k); };
  std::array<std::optional<std::string>, kKeys> disk{};  // the file
  std::array<Value, kKeys> seen{};                        // the store's view of the file
  std::map<int, Pending> pending;
  bool storeCurrent = true;  // the store saw the file as it is
  int made = 0;

  const auto writeFile = [&] {
    std::string text = "[General]\n";
    for (int k = 0; k < kKeys; ++k) {
      if (disk[k]) text += keyName(k) + "=" + *disk[k] + "\n";
    }
    saveAsAnEditorDoes(file, text);
  };
  const auto held = [&](int k) {
    const auto it = pending.find(k);
    return it != pending.end() ? Value{true, it->second.text} : seen[k];
  };
  writeFile();
  std::optional<FaultRules> readsFail;
  auto defaults = open();

  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE(step);
    const int k = static_cast<int>(random() % kKeys);
    const std::string text = "string, " + std::to_string(++made);
    switch (random() % 10) {
      case 0:
      case 1:
      case 2: {  // the program's change
        if (held(k) == Value{true, text}) break;
        const Value over = pending.contains(k) ? pending[k].over : seen[k];
        pending[k] = Pending{text, over};
        defaults->setValue(keyName(k), text.substr(8));
        break;
      }
      case 3: {  // the program removes a key it holds
        if (!held(k).text) break;
        const Value over = pending.contains(k) ? pending[k].over : seen[k];
        pending[k] = Pending{std::nullopt, over};
        defaults->remove(keyName(k));
        break;
      }
      case 4:
      case 5: {  // a hand edit, or a line removed by hand
        disk[k] = random() % 4 == 0 ? std::nullopt : std::optional(text);
        writeFile();
        storeCurrent = false;
        break;
      }
      case 6: {  // the file can be read, or not
        if (readsFail) {
          readsFail.reset();
        } else {
          readsFail.emplace(kReadsFail);
        }
        break;
      }
      case 7: {  // a look at the file between writes
        const bool changed = !storeCurrent && !readsFail;
        EXPECT_EQ(defaults->readAgainIfChanged(), changed);
        if (changed) {
          for (int key = 0; key < kKeys; ++key) seen[key] = Value{true, disk[key]};
          storeCurrent = true;
        }
        break;
      }
      default: {  // a write
        const bool wrote = defaults->synchronize();
        if (pending.empty()) {
          EXPECT_TRUE(wrote);
          break;
        }
        if (!storeCurrent && readsFail) {
          // Dropped: nothing is written over a file that cannot be read. What the store knew
          // stays; that a key is absent, it can no longer tell.
          pending.clear();
          for (Value& value : seen) {
            if (!value.text) value.known = false;
          }
          EXPECT_FALSE(wrote);
          break;
        }
        bool everyChange = true;
        for (const auto& [key, change] : pending) {
          const Value now{true, disk[key]};
          if (change.over == now || (!change.over.known && !now.text)) {
            disk[key] = change.text;
          } else {
            everyChange = false;
          }
        }
        pending.clear();
        for (int key = 0; key < kKeys; ++key) seen[key] = Value{true, disk[key]};
        storeCurrent = true;
        EXPECT_EQ(wrote, everyChange);
        const bool failing = readsFail.has_value();
        readsFail.reset();
        const SettingsFile found = SettingsFile::parse(textOnDisk(file));
        if (failing) readsFail.emplace(kReadsFail);
        for (int key = 0; key < kKeys; ++key) {
          EXPECT_EQ(found.find(keyName(key)), disk[key]) << keyName(key);
        }
      }
    }
    for (int key = 0; key < kKeys; ++key) {
      const DefaultsRead read = defaults->read(keyName(key));
      const Value expected = held(key);
      if (!expected.known) {
        EXPECT_TRUE(read.unreadable()) << keyName(key);
      } else if (expected.text) {
        EXPECT_EQ(read.value, DefaultsValue(expected.text->substr(8))) << keyName(key);
      } else {
        EXPECT_TRUE(read.absent()) << keyName(key);
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// On the real scheduler: a change of a key made while a write of that key is under way goes
// over what the write put there, the program's own value, and reaches the disk.
TEST(SettingsFileUnknownValuesLoopTest, AChangeMadeWhileItsKeyIsWrittenGoesOverThatWrite) {
  test_support::TemporaryFolder folder{"unknown-values-loop"};
  const std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
  const std::filesystem::path go = folder.path() / "go";
  QtScheduler scheduler;
  auto defaults = std::make_unique<FileUserDefaults>(file, scheduler);
  {
    // The write is held at its rename until the change has been made.
    FaultRules held("rename:app.tarnwick.mac.ini.tmp-:1:await=" + go.string());
    defaults->setValue("A", std::string("first"));
    ASSERT_TRUE(spinUntil([&] { return held.matched(0) == 1; }));
    defaults->setValue("A", std::string("second"));
    std::ofstream{go};
    ASSERT_TRUE(spinUntil([&] {
      return SettingsFile::parse(textOnDisk(file)).find("A") == "string, second";
    }));
  }
  EXPECT_TRUE(defaults->synchronize());
  defaults.reset();
  scheduler.shutdown();
}

}  // namespace
}  // namespace tarnwick
