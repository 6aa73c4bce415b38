#include "services/clipboard/ClipboardDatabaseRecovery.h"

#include <gtest/gtest.h>

#include <functional>

#include "services/clipboard/ClipboardDatabaseSalvage.h"
#include "support/Bytes.h"
#include "support/DamagedClipboardHistory.h"
#include "support/FakeImages.h"
#include "support/TemporaryFolder.h"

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

  // Asked before each seek, each row and once more before the set-aside: stopped at any of
  // them, the first, one on the way or the last, nothing has changed.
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
  for (const std::size_t answered : {std::size_t{0}, std::size_t{100}, questions - 1}) {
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
