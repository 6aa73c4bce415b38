// The history's start-over killed at each file call it makes, before the call and right after it,
// as a crash or a power cut would, then started again: the history holds every row SQLite still
// returned of the damaged file, the damaged file is kept once and byte for byte, and nothing
// else is left beside them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/clipboard/ClipboardHistory.h"
#include "support/Bytes.h"
#include "support/DamagedClipboardHistory.h"
#include "support/FakeImages.h"
#include "support/Sanitized.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::fileBytes;
using test_support::HistoryRow;
using test_support::ReferenceHistory;

// Every file call the fault library knows but reads: a read changes nothing on disk, so a kill
// before one leaves what a kill after the call before it leaves.
constexpr const char* kCalls = "open,write,fsync,rename,link,unlink,mkdir,fchmod,ftruncate";
// Enough entries for many small pages, few enough to kill the start-over at each of its calls.
constexpr int kEntries = 60;

// A history on the simulated Mac with virtual time, opened on a file and run until idle.
struct HistoryRun {
  explicit HistoryRun(const fs::path& file) {
    desktop.serveImagesFrom(images);
    history = std::make_unique<ClipboardHistory>(desktop.platform(), file);
    scheduler.runUntilIdle();
  }
  ~HistoryRun() {
    history.reset();
    scheduler.shutdown();
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  test_support::FakeImages images;
  std::unique_ptr<ClipboardHistory> history;
};

// A run in a process of its own under the fault rules; true when a rule killed it.
bool killedRun(const fs::path& file, const std::string& rules) {
  const pid_t child = ::fork();
  if (child == 0) {
    {
      test_support::FaultRules faults(rules);
      HistoryRun run(file);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::size_t lines(const fs::path& log) {
  std::ifstream in(log);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  return count;
}

struct DamagedFile {
  const char* name;
  std::function<void(const fs::path& file, const fs::path& side)> apply;
  int entries = kEntries;
};

void PrintTo(const DamagedFile& damage, std::ostream* out) { *out << damage.name; }

class KilledAtEachCall : public ::testing::TestWithParam<DamagedFile> {
 protected:
  void SetUp() override {
    fs::create_directories(folder());
    test_support::ReferenceHistory reference(file(), GetParam().entries);
    rows = reference.rows();
    GetParam().apply(file(), side("side.sqlite"));
    damaged = fileBytes(file());
    if (fs::exists(journal())) damagedJournal = fileBytes(journal());

    // What the kept files must be, and what SQLite can still read of them.
    const test_support::SettledFiles settled = test_support::settled(file(), side("settled"));
    settledFile = settled.file;
    settledJournal = settled.journal;
    const fs::path copy = side("copy.sqlite");
    test_support::writeFileBytes(copy, settledFile);
    expected = test_support::readableRows(copy, rows, side("oracle.sqlite"));
    for (HistoryRow& row : expected) row.recency = 0;
    fs::remove(copy);
    ASSERT_LT(expected.size(), rows.size()) << "the damage costs rows";
    ASSERT_FALSE(expected.empty());
  }

  fs::path folder() const { return root.path() / "Clipboard"; }
  fs::path file() const { return folder() / "history.sqlite"; }
  fs::path journal() const { return folder() / "history.sqlite-journal"; }
  fs::path side(const std::string& name) const { return root.path() / name; }

  // The damaged file as it was before the first run, and nothing else.
  void restore() {
    fs::remove_all(folder());
    fs::create_directories(folder());
    test_support::writeFileBytes(file(), damaged);
    if (damagedJournal) test_support::writeFileBytes(journal(), *damagedJournal);
  }

  // Whether the killed run had finished the start-over: the damaged file kept, and no rebuilt
  // one left to move in.
  bool finishedBeforeTheKill() const {
    bool kept = false;
    for (const fs::path& other : test_support::otherFiles(file())) {
      if (other.filename().string().find("(recovering)") != std::string::npos) return false;
      kept = kept || test_support::namedAsKept(other, file());
    }
    return kept;
  }

  // Started again without faults: the history lists every row SQLite still returned, the damaged
  // file is kept once as SQLite left it, and nothing else is beside it. Unless the killed run
  // got as far as the swap, the notice names the kept file.
  void expectFinishedOrUndone() {
    const bool finished = finishedBeforeTheKill();
    std::optional<std::string> notice;
    {
      HistoryRun again(file());
      const ClipboardHistory& history = *again.history;
      std::vector<HistoryRow> listed;
      for (const ClipboardEntry& entry : history.entries()) {
        listed.push_back({entry.id, entry.title, entry.pinned, 0});
      }
      EXPECT_EQ(listed, expected) << "every row that still read";
      EXPECT_EQ(history.error(), std::nullopt);
      notice = history.notice();
    }
    const std::vector<fs::path> others = test_support::otherFiles(file());
    ASSERT_EQ(others.size(), settledJournal ? 2u : 1u) << "one kept file, nothing else left";
    EXPECT_TRUE(test_support::namedAsKept(others[0], file())) << others[0];
    EXPECT_EQ(fileBytes(others[0]), settledFile) << "kept byte for byte";
    if (settledJournal) {
      EXPECT_EQ(others[1], fs::path(others[0].string() + "-journal"));
      EXPECT_EQ(fileBytes(others[1]), *settledJournal);
    }
    if (!finished || notice) {
      EXPECT_EQ(notice, test_support::startedOverNotice(others[0].filename().string()));
    }
  }

  test_support::TemporaryFolder root{"killed-history"};
  std::vector<HistoryRow> rows;
  Data damaged;
  std::optional<Data> damagedJournal;
  Data settledFile;
  std::optional<Data> settledJournal;
  std::vector<HistoryRow> expected;  // as SQLite still reads them, in the history's order
};

TEST_P(KilledAtEachCall, TheNextStartFinishesOrUndoesTheStartOverWithoutLosingARow) {
  // The calls of one whole run, in order.
  const fs::path log = side("calls.log");
  const std::string pattern = folder().string();
  restore();
  ASSERT_FALSE(killedRun(file(), std::string(kCalls) + ":" + pattern + ":*:log;log=" + log.string()));
  const std::size_t calls = lines(log);
  ASSERT_GT(calls, 10u);

  for (std::size_t n = 1; n <= calls; ++n) {
    if (!test_support::sampled(n - 1, calls, 4)) continue;
    for (const char* effect : {"kill", "killafter"}) {
      SCOPED_TRACE(std::string(effect) + " at call " + std::to_string(n) + " of " +
                   std::to_string(calls));
      restore();
      ASSERT_TRUE(killedRun(file(), std::string(kCalls) + ":" + pattern + ":" +
                                        std::to_string(n) + ":" + effect));
      expectFinishedOrUndone();
      if (HasFailure()) return;
    }
  }
}

const DamagedFile kDamagedFiles[] = {
    {"ALeafZeroed",
     [](const fs::path& file, const fs::path&) {
       const auto leaves = test_support::pagesOf(file, "clips", "leaf");
       test_support::zeroPage(file, leaves[leaves.size() / 2]);
     }},
    // A journal that lost its header goes with the kept file: killed between the two renames of
    // the set-aside, it is left behind under the history's name.
    {"AJournalWithoutItsHeader",
     [](const fs::path& file, const fs::path& side) {
       test_support::leaveHotJournal(file, side, 60, 120);
       test_support::overwrite(file.string() + "-journal", 0, Data(28, 0));
       const auto leaves = test_support::pagesOf(file, "clips", "leaf");
       test_support::zeroPage(file, leaves[leaves.size() / 3]);
     }},
};

INSTANTIATE_TEST_SUITE_P(Damage, KilledAtEachCall, ::testing::ValuesIn(kDamagedFiles),
                         [](const ::testing::TestParamInfo<DamagedFile>& info) {
                           return std::string(info.param.name);
                         });

// A history whose rows go into the rebuilt file in several commits, killed right after each sync
// of the rebuilt file or its journal and after each removal of its journal (the end of a commit),
// at its making and at every commit: whatever the commits before the kill left in it, the next
// start finishes or undoes the start-over without losing a row.
class KilledBetweenCommits : public KilledAtEachCall {};

TEST_P(KilledBetweenCommits, TheNextStartFinishesOrUndoesTheStartOverWithoutLosingARow) {
  constexpr const char* kCommitCalls = "fsync,unlink:(recovering):";
  const fs::path log = side("commits.log");
  restore();
  ASSERT_FALSE(killedRun(file(), std::string(kCommitCalls) + "*:log;log=" + log.string()));
  const std::size_t calls = lines(log);
  ASSERT_GT(calls, 12u) << "several commits";

  for (std::size_t n = 1; n <= calls; ++n) {
    if (!test_support::sampled(n - 1, calls, 3)) continue;
    SCOPED_TRACE("killed after call " + std::to_string(n) + " of " + std::to_string(calls));
    restore();
    ASSERT_TRUE(killedRun(file(), kCommitCalls + std::to_string(n) + ":killafter"));
    expectFinishedOrUndone();
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, KilledBetweenCommits,
    ::testing::Values(DamagedFile{"ALeafZeroed",
                                  [](const fs::path& file, const fs::path&) {
                                    const auto leaves = test_support::pagesOf(file, "clips", "leaf");
                                    test_support::zeroPage(file, leaves[leaves.size() / 2]);
                                  },
                                  ReferenceHistory::entries}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
