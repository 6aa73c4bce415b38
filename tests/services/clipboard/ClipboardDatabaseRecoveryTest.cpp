#include "services/clipboard/ClipboardDatabaseRecovery.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"
#include "support/DamagedClipboardHistory.h"
#include "support/FakeImages.h"
#include "support/TemporaryFolder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::fileBytes;

TEST(ClipboardDatabaseRecoveryTest, StoppedOnTheWayItLeavesEverythingAsItWasOtherwiseItSwaps) {
  test_support::TemporaryFolder folder("recovery");
  const fs::path file = folder.path() / "history.sqlite";
  const test_support::ReferenceHistory reference(file);
  test_support::zeroPage(file, test_support::pagesOf(file, "clips", "leaf")[10]);
  const Data damaged = fileBytes(file);
  const std::set<std::int64_t> readable = test_support::readableIds(file, reference.rows(),
                                                                    folder.path() / "oracle");
  test_support::FakeImages images;
  const auto make = [&](const fs::path& at) {
    return std::make_unique<ClipboardDatabase>(at, images);
  };
  constexpr std::string_view stamp = "2025-01-31 10.22.33";

  // Asked before each row and once more before the set-aside: stopped at any of them, nothing
  // has changed.
  for (const std::size_t answered : {std::size_t{0}, std::size_t{100}, readable.size() + 1}) {
    SCOPED_TRACE(answered);
    std::size_t asked = 0;
    EXPECT_THROW(ClipboardDatabaseRecovery::startOver(file, stamp, make,
                                                      [&] { return asked++ == answered; }),
                 ClipboardDatabase::Failure);
    EXPECT_EQ(asked, answered + 1);
    EXPECT_EQ(fileBytes(file), damaged);
    EXPECT_TRUE(test_support::otherFiles(file).empty()) << "the new file is gone again";
  }

  const fs::path kept = ClipboardDatabaseRecovery::startOver(file, stamp, make,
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

}  // namespace
}  // namespace tarnwick
