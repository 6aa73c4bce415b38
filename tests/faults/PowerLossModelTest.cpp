// The power-loss model takes from a record what a loss could leave: writes not flushed lost or cut
// short, names not flushed with their folder undone; and never leaves what no order of the disk's
// work could (a durable replacement is old or new at every point).

#include "support/faults/PowerLoss.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::DiskModel;
using test_support::DiskState;
using test_support::FaultRules;
using test_support::TemporaryFolder;

void flush(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::fsync(fd), 0);
  ::close(fd);
}

void writeNew(const fs::path& path, const std::string& bytes, bool flushed) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  if (flushed) {
    ASSERT_EQ(::fsync(fd), 0);
  }
  ::close(fd);
}

// A folder holding "file" with "old", all of it on the disk; the steps run under a record of
// their calls.
class Recorded {
 public:
  explicit Recorded(const std::function<void(const fs::path&)>& steps) {
    fs::create_directory(root());
    std::ofstream(root() / "file") << "old";
    model_.emplace(root());
    {
      FaultRules rules(test_support::recordingRules({root()}, folder_.path() / "calls.record"));
      steps(root());
    }
    calls_ = test_support::readRecord(folder_.path() / "calls.record");
  }

  fs::path root() const { return folder_.path() / "root"; }

  // What "file" holds in each state a loss at each point could leave (none: no file).
  std::set<std::optional<std::string>> fileAt(std::size_t point) {
    DiskModel model(*model_);
    for (std::size_t at = 0; at < point; ++at) model.apply(calls_[at]);
    std::set<std::optional<std::string>> held;
    for (const auto& state : model.statesAfterPowerLoss()) held.insert(state.bytesOf("file"));
    return held;
  }
  std::size_t calls() const { return calls_.size(); }
  const test_support::RecordedCall& call(std::size_t at) const { return calls_[at]; }
  const DiskModel& model() const { return *model_; }

 private:
  TemporaryFolder folder_{"power-loss-model"};
  std::optional<DiskModel> model_;
  std::vector<test_support::RecordedCall> calls_;
};

using Held = std::set<std::optional<std::string>>;

TEST(PowerLossModelTest, ALossUndoesWhatNoFlushMadeDurable) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> steps;
    Held atTheEnd;
  };
  const Case cases[] = {
      {"a replacement flushed, renamed and its folder flushed",
       [](const fs::path& root) {
         writeNew(root / "file.tmp", "new", true);
         fs::rename(root / "file.tmp", root / "file");
         flush(root);
       },
       Held{"new"}},
      {"a replacement not flushed before the rename: its bytes may be lost or cut short",
       [](const fs::path& root) {
         writeNew(root / "file.tmp", "new!", false);
         fs::rename(root / "file.tmp", root / "file");
         flush(root);
       },
       Held{"", "ne", "new!"}},
      {"a replacement whose folder is not flushed: the rename may be undone",
       [](const fs::path& root) {
         writeNew(root / "file.tmp", "new", true);
         fs::rename(root / "file.tmp", root / "file");
       },
       Held{"old", "new"}},
      {"a file emptied and written in place without a flush",
       [](const fs::path& root) { writeNew(root / "file", "new!", false); },
       Held{"old", "ne", "new!"}},
      {"a file removed, its folder not flushed", [](const fs::path& root) { fs::remove(root / "file"); },
       Held{"old", std::nullopt}},
      {"a file removed and its folder flushed",
       [](const fs::path& root) {
         fs::remove(root / "file");
         flush(root);
       },
       Held{std::nullopt}},
      {"a file moved into a new folder that was flushed, the root not: gone, or still in place",
       [](const fs::path& root) {
         fs::create_directory(root / "sub");
         fs::rename(root / "file", root / "sub" / "file");
         flush(root / "sub");
       },
       Held{"old", std::nullopt}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Recorded recorded(test.steps);
    EXPECT_EQ(recorded.fileAt(recorded.calls()), test.atTheEnd);
  }
}

// At every point of a durable replacement, and whatever the loss keeps, the file is whole.
TEST(PowerLossModelTest, ADurableReplacementIsOldOrNewAtEveryPoint) {
  Recorded recorded([](const fs::path& root) {
    writeNew(root / "file.tmp", "new", true);
    fs::rename(root / "file.tmp", root / "file");
    flush(root);
  });
  ASSERT_EQ(recorded.calls(), 5u) << "made, written, flushed, renamed, the folder flushed";
  Held seen;
  for (std::size_t point = 0; point <= recorded.calls(); ++point) {
    const Held held = recorded.fileAt(point);
    seen.insert(held.begin(), held.end());
  }
  EXPECT_EQ(seen, (Held{"old", "new"}));
}

// The folder as it is on the disk: every name under it, with a file's bytes.
DiskState onDisk(const fs::path& root) {
  DiskState state;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().lexically_relative(root).string();
    if (entry.is_directory()) {
      state.entries[path] = std::nullopt;
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      state.entries[path] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return state;
}

// The record holds everything that changed the folder: replayed over the folder as it was, it
// gives the folder as it is (the state whose folders and files are all as changed), after random
// sequences of the calls a program makes.
TEST(PowerLossModelTest, ARecordReplayedGivesTheFolderAsItIs) {
  std::mt19937 random(20240611);
  for (int sequence = 0; sequence < 20; ++sequence) {
    SCOPED_TRACE("sequence " + std::to_string(sequence));
    std::vector<std::string> names = {"file"};
    const auto pick = [&](const std::vector<std::string>& from) {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    const auto any = [&] { return std::string(1, static_cast<char>('a' + random() % 6)); };
    Recorded recorded([&](const fs::path& root) {
      std::vector<std::string> folders = {"."};
      for (int step = 0; step < 40; ++step) {
        const std::string folder = pick(folders);
        const fs::path at = root / folder / any();
        const fs::path other = root / pick(folders) / any();
        std::error_code ignored;
        switch (random() % 9) {
          case 0: {
            // Made or emptied, written, and flushed or not; a name that is a folder refuses.
            const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
              const std::string bytes(random() % 700, static_cast<char>('A' + step % 26));
              [[maybe_unused]] const ssize_t n = ::write(fd, bytes.data(), bytes.size());
              if (random() % 2) ::fsync(fd);
              ::close(fd);
            }
            break;
          }
          case 1: {
            const int fd = ::open(at.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
              const std::string bytes(1 + random() % 300, static_cast<char>('a' + step % 26));
              [[maybe_unused]] const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), random() % 900);
              if (random() % 3 == 0) [[maybe_unused]] const int t = ::ftruncate(fd, random() % 500);
              ::close(fd);
            }
            break;
          }
          case 2: fs::rename(at, other, ignored); break;
          case 3: ::renameat2(AT_FDCWD, at.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE); break;
          case 4: ::link(at.c_str(), other.c_str()); break;
          case 5: fs::remove(at, ignored); break;
          case 6:
            if (fs::create_directory(at, ignored)) folders.push_back((fs::path(folder) / at.filename()).string());
            break;
          case 7: ::renameat2(AT_FDCWD, at.c_str(), AT_FDCWD, other.c_str(), RENAME_NOREPLACE); break;
          default: {
            const int fd = ::open(at.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
              ::fsync(fd);
              ::close(fd);
            }
          }
        }
      }
    });
    DiskModel model = recorded.model();
    for (std::size_t at = 0; at < recorded.calls(); ++at) model.apply(recorded.call(at));
    const DiskState current = model.statesAfterPowerLoss().back();
    EXPECT_EQ(current.entries, onDisk(recorded.root()).entries);
  }
}

}  // namespace
}  // namespace tarnwick
