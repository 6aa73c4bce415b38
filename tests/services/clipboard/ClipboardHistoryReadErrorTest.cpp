// The clipboard history when the disk fails to read its file (EIO): a read error is an I/O error,
// never damage. Nothing is set aside or started over because of it: the operation fails with the
// history's error, the list shown stays, and once reads work again every row is there. A file
// that is damaged too is started over only by a reading that works, so no row that reads is left
// behind for a page the disk failed to read.
//
// The history maps no file: every page is read with a read call, which the fault library fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "services/clipboard/ClipboardHistory.h"
#include "support/Bytes.h"
#include "support/ClipboardWorld.h"
#include "support/DamagedClipboardHistory.h"
#include "support/Sanitized.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::ClipboardWorld;
using test_support::FaultRules;
using test_support::HistoryRow;
using test_support::ReferenceHistory;

constexpr std::int64_t kUntrimmed = ClipboardDatabase::maxLimit;  // nothing is trimmed here
const std::string kUpdateFailed(ClipboardHistory::updateFailedMessage);
const std::string kCopyFailed(ClipboardHistory::copyFailedMessage);

// Reads of the history's file fail with EIO as `when` says (the fault library's N, N+ or *).
std::string readErrors(const std::string& when) { return "read:history.sqlite:" + when + ":EIO"; }

class ClipboardHistoryReadErrorTest : public ::testing::Test {
 protected:
  void settle() { world.scheduler.runUntilIdle(); }
  void open() {
    history = std::make_unique<ClipboardHistory>(world.desktop.platform(), file);
    settle();
  }
  void capture() {
    history->configure(ClipboardWorld::capturing(kUntrimmed), false);
    settle();
  }
  std::vector<HistoryRow> listed() const {
    std::vector<HistoryRow> rows;
    for (const ClipboardEntry& entry : history->entries()) {
      rows.push_back({entry.id, entry.title, entry.pinned, 0});
    }
    return rows;
  }
  static std::vector<HistoryRow> asListed(std::vector<HistoryRow> rows) {
    test_support::sortAsListed(rows);
    for (HistoryRow& row : rows) row.recency = 0;
    return rows;
  }
  // Copied back whole; the failure's message, or none.
  std::optional<std::string> restore(const ClipboardEntry& entry) {
    std::optional<std::string> failure = "not completed";
    history->restore(
        entry, false, [] { return true; },
        [&](std::optional<std::string> result) { failure = std::move(result); });
    settle();
    return failure;
  }
  // Nothing set aside, started or left beside the file but its own journal: a transaction whose
  // rollback could not read the journal leaves it for SQLite to finish once reads work.
  void expectNothingBesideTheFile() {
    for (const fs::path& other : test_support::otherFiles(file)) {
      EXPECT_EQ(other, fs::path(file.string() + "-journal")) << "nothing set aside or left beside";
    }
    EXPECT_EQ(history->notice(), std::nullopt) << "no start-over";
  }

  ClipboardWorld world;
  const fs::path file = world.databaseFile();
  std::unique_ptr<ClipboardHistory> history;
};

// --- The reported route, and every operation ---

enum class ReadOperation { startListing, copy, pin, remove, restore };

struct ReadErrorCase {
  const char* name;
  ReadOperation operation;
  const char* failing;  // which reads fail
};

void PrintTo(const ReadErrorCase& c, std::ostream* out) { *out << c.name; }

class ReadErrorAtAnOperation : public ClipboardHistoryReadErrorTest,
                               public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadErrorAtAnOperation, FailsTheOperationAndKeepsTheFileWithEveryRow) {
  const ReadErrorCase& c = GetParam();
  const ReferenceHistory reference(file, 300);
  const std::vector<HistoryRow> all = asListed(reference.rows());
  if (c.operation != ReadOperation::startListing) {
    open();
    capture();
    ASSERT_EQ(listed(), all);
  }
  ClipboardEntry chosen;
  chosen.id = all.back().id;  // an unpinned entry
  {
    FaultRules faults(readErrors(c.failing));
    switch (c.operation) {
      case ReadOperation::startListing: open(); break;
      case ReadOperation::copy: world.copy("copied while reads fail"); break;
      case ReadOperation::pin: history->pin(chosen); settle(); break;
      case ReadOperation::remove: history->remove(chosen); settle(); break;
      case ReadOperation::restore:
        EXPECT_EQ(restore(*std::find_if(history->entries().begin(), history->entries().end(),
                                        [&](const ClipboardEntry& e) { return e.id == chosen.id; })),
                  kCopyFailed);
        break;
    }
    ASSERT_GT(faults.matched(0), 0u) << "the operation read the file";
  }
  if (c.operation == ReadOperation::restore) {
    EXPECT_EQ(history->error(), std::nullopt) << "a failed copy back is told to the picker only";
  } else {
    EXPECT_EQ(history->error(), kUpdateFailed);
  }
  expectNothingBesideTheFile();
  if (c.operation != ReadOperation::startListing) {
    EXPECT_EQ(listed(), all) << "the list shown stays";
  }

  // Reads work again: the next operation finds every row as it was.
  if (!history->monitoring()) capture();
  world.copy("copied once reads work");
  EXPECT_EQ(history->error(), std::nullopt);
  expectNothingBesideTheFile();
  std::vector<HistoryRow> now = listed();
  ASSERT_FALSE(now.empty());
  const auto added = std::find_if(now.begin(), now.end(), [](const HistoryRow& row) {
    return row.title == "copied once reads work";
  });
  ASSERT_NE(added, now.end());
  now.erase(added);
  EXPECT_EQ(now, all) << "every row, pins as they were";
}

const ReadErrorCase kReadErrorCases[] = {
    {"EveryReadFromThe20thFromTheStart", ReadOperation::startListing, "20+"},
    {"EveryReadFromThe40thFromTheStart", ReadOperation::startListing, "40+"},
    {"EveryReadWhileACopyIsSaved", ReadOperation::copy, "*"},
    {"EveryReadWhileAnEntryIsPinned", ReadOperation::pin, "*"},
    {"EveryReadWhileAnEntryIsDeleted", ReadOperation::remove, "*"},
    {"EveryReadWhileAnEntryIsCopiedBack", ReadOperation::restore, "*"},
};

INSTANTIATE_TEST_SUITE_P(ReadErrors, ReadErrorAtAnOperation, ::testing::ValuesIn(kReadErrorCases),
                         [](const ::testing::TestParamInfo<ReadErrorCase>& info) {
                           return std::string(info.param.name);
                         });

// --- A damaged file whose reading fails on the way ---

// One read fails, at each read of the whole run in turn: the history has either started over
// with every row that reads (the failed read was not the start-over's) or failed and left the
// damaged file where it was, byte for byte, with nothing beside it. Either way the next start
// ends with every row that reads.
TEST_F(ClipboardHistoryReadErrorTest, AReadErrorAtAnyPointOfAStartOverCostsNoRow) {
  const ReferenceHistory reference(file, 30);
  test_support::zeroPage(file, test_support::pagesOf(file, "clips", "leaf")[3]);
  const Data damaged = test_support::bytesOfFile(file);
  const std::vector<HistoryRow> expected =
      asListed(test_support::readableRows(file, reference.rows(), world.folder.path() / "oracle"));
  ASSERT_LT(expected.size(), reference.rows().size());

  const auto restoreDamaged = [&] {
    history.reset();
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    test_support::writeFileBytes(file, damaged);
  };
  // The kept file as it was and every row that reads; a listing may have failed after the
  // start-over (its reads are the new file's, under the history's name).
  const auto expectStartedOver = [&] {
    const std::vector<fs::path> others = test_support::otherFiles(file);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_TRUE(test_support::namedAsKept(others[0], file)) << others[0];
    EXPECT_EQ(test_support::bytesOfFile(others[0]), damaged) << "kept byte for byte";
    EXPECT_EQ(history->notice(),
              test_support::startedOverNotice(others[0].filename().string()));
    if (!history->error()) {
      EXPECT_EQ(listed(), expected) << "every row that reads";
    }
  };

  std::size_t reads = 0;
  {
    restoreDamaged();
    FaultRules counted("read:history.sqlite:*:delay=0-0ms");
    open();
    reads = counted.matched(0);
    expectStartedOver();
  }
  ASSERT_GT(reads, 20u);

  std::size_t failedRuns = 0;
  for (std::size_t n = 1; n <= reads; ++n) {
    if (!test_support::sampled(n - 1, reads, 5)) continue;
    SCOPED_TRACE("the read that fails: " + std::to_string(n) + " of " + std::to_string(reads));
    restoreDamaged();
    {
      FaultRules faults(readErrors(std::to_string(n)));
      open();
    }
    if (history->notice()) {
      expectStartedOver();
    } else {
      ++failedRuns;
      EXPECT_EQ(history->error(), kUpdateFailed);
      EXPECT_EQ(test_support::bytesOfFile(file), damaged) << "left where it was";
      EXPECT_TRUE(test_support::otherFiles(file).empty()) << "nothing set aside or left beside";
      history.reset();
      open();
      expectStartedOver();
      EXPECT_EQ(listed(), expected);
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(failedRuns, 0u) << "some failed reads were the start-over's";
}

// --- Any sequence ---

// The rule, over random sequences of operations with read errors coming and going: a read error
// never sets the file aside, starts the history over or loses a row. While an operation fails,
// the list shown stays as it was; once reads work, every row the person did not delete is there.
TEST_F(ClipboardHistoryReadErrorTest, RandomOperationsWhileReadsFailNeverLoseARow) {
  constexpr int kSequences = 24;
  constexpr int kSteps = 14;
  std::size_t failedOperations = 0;
  std::size_t sequencesRun = 0;
  for (int sequence = 0; sequence < kSequences; ++sequence) {
    if (!test_support::sampled(sequence, kSequences, 4)) continue;
    ++sequencesRun;
    SCOPED_TRACE("sequence " + std::to_string(sequence));
    std::mt19937 random(20'391 + sequence);
    history.reset();
    fs::remove_all(file.parent_path());
    const ReferenceHistory reference(file, 40);
    std::set<std::string> mustHave;  // every title that was saved and not deleted since
    std::set<std::string> mayHave;   // every title there ever was
    for (const HistoryRow& row : reference.rows()) {
      mustHave.insert(row.title);
      mayHave.insert(row.title);
    }
    open();
    capture();
    std::unique_ptr<FaultRules> faults;
    int copies = 0;
    for (int step = 0; step < kSteps; ++step) {
      const auto any = [&](const std::vector<ClipboardEntry>& entries) {
        return entries[std::uniform_int_distribution<std::size_t>(0, entries.size() - 1)(random)];
      };
      const std::vector<ClipboardEntry> before = history->entries();
      std::string what;
      switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0: {
          // The disk fails from one of the next reads on, or that read only.
          const int read = std::uniform_int_distribution<int>(1, 6)(random);
          const bool andLater = std::bernoulli_distribution(0.5)(random);
          what = "read errors from a read on";
          faults = std::make_unique<FaultRules>(
              readErrors(std::to_string(read) + (andLater ? "+" : "")));
          break;
        }
        case 1:
          what = "reads work again";
          faults.reset();
          break;
        case 2: {
          const std::string title = "copy " + std::to_string(++copies);
          what = "a copy";
          mayHave.insert(title);
          world.copy(title);
          if (!history->error()) mustHave.insert(title);
          break;
        }
        case 3:
          if (before.empty()) continue;
          what = "a pin";
          history->pin(any(before));
          settle();
          break;
        case 4: {
          if (before.empty()) continue;
          const ClipboardEntry chosen = any(before);
          what = "a delete";
          mustHave.erase(chosen.title);
          history->remove(chosen);
          settle();
          break;
        }
        case 5:
          if (before.empty()) continue;
          what = "a copy back";
          restore(any(before));
          break;
        case 6:
          what = "a new start";
          open();
          capture();
          break;
      }
      SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
      expectNothingBesideTheFile();
      const bool operation = what != "read errors from a read on" && what != "reads work again";
      if (operation && history->error()) {
        ++failedOperations;
        if (what != "a new start") {
          EXPECT_EQ(history->entries().size(), before.size());
        }
      }
      if (HasFailure()) return;
    }
    faults.reset();
    open();
    EXPECT_EQ(history->error(), std::nullopt);
    expectNothingBesideTheFile();
    std::set<std::string> found;
    for (const ClipboardEntry& entry : history->entries()) found.insert(entry.title);
    for (const std::string& title : mustHave) EXPECT_TRUE(found.count(title)) << "lost: " << title;
    for (const std::string& title : found) EXPECT_TRUE(mayHave.count(title)) << title;
    if (HasFailure()) return;
  }
  EXPECT_GE(2 * failedOperations, sequencesRun) << "read errors met many operations";
}

}  // namespace
}  // namespace tarnwick
