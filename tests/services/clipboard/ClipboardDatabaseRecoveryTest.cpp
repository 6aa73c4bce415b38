#include "services/clipboard/ClipboardDatabaseRecovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <system_error>
#include <vector>

#include "services/clipboard/ClipboardDatabaseSalvage.h"
#include "support/Bytes.h"
#include "support/DamagedClipboardHistory.h"
#include "support/FakeImages.h"
#include "support/TemporaryFolder.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::fileBytes;

constexpr std::string_view kStamp = "2025-01-31 10.22.33";

class ClipboardDatabaseRecoveryTest : public ::testing::Test {
 protected:
  ClipboardDatabaseRecovery::DatabaseMaker make = [this](const fs::path& at) {
    return std::make_unique<ClipboardDatabase>(at, images);
  };
  void zero(std::string_view table) {
    test_support::zeroPage(file, test_support::rootPageOf(file, table));
  }

  test_support::TemporaryFolder folder{"recovery"};
  const fs::path file = folder.path() / "history.sqlite";
  const test_support::ReferenceHistory reference{file};
  test_support::FakeImages images;
};

TEST_F(ClipboardDatabaseRecoveryTest, StoppedOnTheWayItLeavesEverythingAsItWasOtherwiseItSwaps) {
  test_support::zeroPage(file, test_support::pagesOf(file, "clips", "leaf")[10]);
  const Data damaged = fileBytes(file);
  const std::set<std::int64_t> readable = test_support::readableIds(file, reference.rows(),
                                                                    folder.path() / "oracle");

  // Asked before each seek, each stretch of a walk, each row and once more before the set-aside:
  // stopped at any of them, nothing has changed, rows committed to the new file included.
  std::size_t questions = 0;
  {
    const fs::path copy = folder.path() / "copy.sqlite";
    fs::copy_file(file, copy);
    const fs::path kept = ClipboardDatabaseRecovery::startOver(copy, kStamp, make, [&] {
      ++questions;
      return false;
    });
    for (const fs::path& made : {copy, kept}) fs::remove(made);
  }
  ASSERT_GT(questions, readable.size());
  for (std::size_t answered = 0; answered < questions; ++answered) {
    if (answered % 20 != 0 && answered + 1 != questions) continue;
    SCOPED_TRACE(answered);
    std::size_t asked = 0;
    EXPECT_THROW(ClipboardDatabaseRecovery::startOver(file, kStamp, make,
                                                      [&] { return asked++ == answered; }),
                 ClipboardDatabase::Failure);
    EXPECT_EQ(asked, answered + 1);
    EXPECT_EQ(fileBytes(file), damaged);
    EXPECT_TRUE(test_support::otherFiles(file).empty()) << "the new file is gone again";
  }

  const fs::path kept = ClipboardDatabaseRecovery::startOver(file, kStamp, make,
                                                             [] { return false; });
  EXPECT_EQ(kept, folder.path() / "history (unreadable 2025-01-31 10.22.33).sqlite");
  EXPECT_EQ(fileBytes(kept), damaged);
  EXPECT_EQ(test_support::otherFiles(file), std::vector<fs::path>{kept});
  std::vector<std::int64_t> carried;
  for (const ClipboardEntry& entry : ClipboardDatabase(file, images).entries()) {
    carried.push_back(entry.id);
  }
  std::vector<std::int64_t> expected;
  for (const test_support::HistoryRow& row : test_support::only(reference.rows(), readable)) {
    expected.push_back(row.id);
  }
  EXPECT_EQ(carried, expected);
  EXPECT_LT(carried.size(), reference.rows().size());
}

// A quit waits for the step in progress, so every step between two stop questions, and from the
// last one to the end, is small whatever the history's size: it reads a few of the damaged file's
// pages (the ids of one walk's stretch, or one row), syncs for one commit at most, and adds at
// most one commit's rows to the new file. The file system's calls are counted by the fault
// library (a rule that delays them by nothing).
TEST_F(ClipboardDatabaseRecoveryTest, EveryStepBetweenTwoStopQuestionsIsSmall) {
  // A commit syncs the journal twice, its folder once (the journal is new) and the file once.
  constexpr unsigned long kSyncsOfOneCommit = 4;
  struct Case {
    const char* name;
    std::size_t imageBytes;
  };
  for (const Case& c : {Case{"many small rows", 2400}, Case{"large rows, some 5 MB", 100'000}}) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    const test_support::ReferenceHistory history(file, test_support::ReferenceHistory::entries,
                                                 c.imageBytes);
    test_support::zeroPage(file, test_support::pagesOf(file, "clips", "leaf")[10]);
    const Data damaged = fileBytes(file);
    // A row of the damaged file: its payload (an image's thumbnail holds it again) on pages of
    // 512 bytes, and the walk down to it.
    const unsigned long rowPages = 2 * (c.imageBytes + 400) / 508 + 8;
    const fs::path fresh = folder.path() / "history (recovering).sqlite";

    struct Step {
      unsigned long reads = 0, syncs = 0;
      std::uintmax_t growth = 0;
    };
    std::vector<Step> steps;
    {
      test_support::FaultRules counted("read:history.sqlite:*:delay=0-0ms;fsync:" +
                                       folder.path().string() + ":*:delay=0-0ms");
      unsigned long reads = 0, syncs = 0;
      std::uintmax_t size = 0;
      const auto step = [&] {
        std::error_code missing;
        const std::uintmax_t now = fs::file_size(fresh, missing);
        const std::uintmax_t grown = missing ? 0 : now;
        steps.push_back({counted.matched(0) - reads, counted.matched(1) - syncs,
                         grown > size ? grown - size : 0});
        reads = counted.matched(0);
        syncs = counted.matched(1);
        size = grown;
      };
      const fs::path kept = ClipboardDatabaseRecovery::startOver(file, kStamp, make, [&] {
        step();
        return false;
      });
      step();
      fs::remove(file);
      fs::rename(kept, file);
    }
    ASSERT_EQ(fileBytes(file), damaged);
    Step most;
    for (const Step& s : steps) {
      most.reads = std::max(most.reads, s.reads);
      most.syncs = std::max(most.syncs, s.syncs);
      most.growth = std::max(most.growth, s.growth);
    }
    EXPECT_LE(most.reads, ClipboardDatabaseSalvage::idsPerQuestion + rowPages);
    EXPECT_LE(most.syncs, kSyncsOfOneCommit) << "one commit at most";
    EXPECT_LE(most.growth, ClipboardDatabase::carriedBytesPerCommit + 2 * (c.imageBytes + 400) +
                               64 * 1024)
        << "one commit's rows at most";
  }
}

// The table's root and its sequence unreadable: no row can be reached, and where the indexes are
// gone too nothing tells how far the ids went. The search still ends within its seeks, and a stop
// is heard at the next one.
TEST_F(ClipboardDatabaseRecoveryTest, ABadlyDamagedFileIsSearchedWithinBoundsAndStopsAtOnce) {
  struct Case {
    const char* name;
    bool indexesToo;
  };
  for (const Case& c : {Case{"the table's root and sequence", false},
                        Case{"the indexes' roots too", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path original = folder.path() / "original.sqlite";
    fs::copy_file(file, original, fs::copy_options::overwrite_existing);
    zero("clips");
    zero("sqlite_sequence");
    if (c.indexesToo) {
      zero("sqlite_autoindex_clips_1");
      zero("clips_recency");
    }
    const Data damaged = fileBytes(file);

    std::size_t asked = 0;
    EXPECT_THROW(ClipboardDatabaseRecovery::startOver(file, kStamp, make,
                                                      [&] { return ++asked > 50; }),
                 ClipboardDatabase::Failure)
        << "a stop is heard while the ids are searched";
    EXPECT_EQ(asked, 51u);
    EXPECT_EQ(fileBytes(file), damaged);
    EXPECT_TRUE(test_support::otherFiles(file) == std::vector<fs::path>{original});

    std::size_t questions = 0;
    const fs::path kept = ClipboardDatabaseRecovery::startOver(file, kStamp, make, [&] {
      ++questions;
      return false;
    });
    EXPECT_LE(questions, ClipboardDatabaseSalvage::seekBudget + reference.rows().size() + 100)
        << "one question a seek or a row";
    EXPECT_TRUE(ClipboardDatabase(file, images).entries().empty()) << "no row can be reached";
    // The ids the indexes still hold were given out.
    EXPECT_GE(ClipboardDatabase(file, images).highestIdGivenOut(),
              c.indexesToo ? 0 : reference.rows().front().id);
    fs::remove(kept);
    fs::rename(original, file);
  }
}

// New copies never take an id the damaged file gave out, as far as it tells, nor one its owner
// handed out: a row that is gone may still be named by what the owner holds.
TEST_F(ClipboardDatabaseRecoveryTest, NewIdsStayAboveEveryIdTheFileOrItsOwnerGaveOut) {
  const std::int64_t lastRow = [&] {
    std::int64_t highest = 0;
    for (const test_support::HistoryRow& row : reference.rows()) highest = std::max(highest, row.id);
    return highest;
  }();
  struct Case {
    const char* name;
    bool indexesToo;
    std::int64_t givenOut;  // by the owner
    std::int64_t above;
  };
  const Case cases[] = {
      {"the last leaf and the sequence: the indexes tell", false, 0, lastRow},
      {"the indexes too: the owner tells", true, lastRow + 40, lastRow + 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path original = folder.path() / "original.sqlite";
    fs::copy_file(file, original, fs::copy_options::overwrite_existing);
    test_support::zeroPage(file, test_support::pagesOf(file, "clips", "leaf").back());
    zero("sqlite_sequence");
    if (c.indexesToo) {
      zero("sqlite_autoindex_clips_1");
      zero("clips_recency");
    }
    const fs::path kept = ClipboardDatabaseRecovery::startOver(
        file, kStamp, make, [] { return false; }, c.givenOut);
    EXPECT_GE(ClipboardDatabase(file, images).highestIdGivenOut(), c.above);
    fs::remove(kept);
    fs::rename(original, file);
  }
}

}  // namespace
}  // namespace tarnwick
