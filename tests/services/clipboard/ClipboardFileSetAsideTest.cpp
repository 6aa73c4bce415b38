/*
 * Checks how a history file is moved out of the way, or given a sibling, in a real folder without
 * overwriting anything. The tests write small text files whose contents serve as identities, call
 * the static functions of ClipboardFileSetAside, then read names and contents back to see which
 * file ended up where. A database and its companions, such as "-journal", are treated as one unit
 * throughout. Each test works in its own temporary folder and passes in any time stamp it needs,
 * so the expected names are fixed.
 */
#include "services/clipboard/ClipboardFileSetAside.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Returns an empty string for a file that cannot be opened as well as for an empty one, so
// comparing with "" does not prove that the file exists.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The temporary stream is destroyed at the end of the statement, so
// the text is flushed and the file closed before the next call looks at it.
void write(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ClipboardFileSetAsideTest, KeepsEveryUnreadableFileUnderAFreeDatedNameWithItsJournal) {
  test_support::TemporaryFolder folder("set-aside");
  const fs::path file = folder.path() / "history.sqlite";
  const std::string stamp = "2025-01-31 10.22.33";

  write(file, "first");
  // SQLite forms a journal's name by appending to the whole file name, extension included, hence
  // the string concatenation.
  write(fs::path(file.string() + "-journal"), "first journal");
  const fs::path first = ClipboardFileSetAside::setAside(file, stamp);
  EXPECT_EQ(first, folder.path() / "history (unreadable 2025-01-31 10.22.33).sqlite");

  // Later ones in the same second, one of them beside a stray journal of that name.
  write(folder.path() / "history (unreadable 2025-01-31 10.22.33) 2.sqlite-journal", "stray");
  // The previous call moved the file away, so this creates a new one under the original name.
  write(file, "second");
  const fs::path second = ClipboardFileSetAside::setAside(file, stamp);
  write(file, "third");
  const fs::path third = ClipboardFileSetAside::setAside(file, stamp);
  // The plain dated name is held by the first file, and number 2 is ruled out by its stray journal
  // alone, which would otherwise be paired with an unrelated database. That leaves 3, and then 4
  // for the next file.
  EXPECT_EQ(second, folder.path() / "history (unreadable 2025-01-31 10.22.33) 3.sqlite");
  EXPECT_EQ(third, folder.path() / "history (unreadable 2025-01-31 10.22.33) 4.sqlite");

  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.string() + "-journal"));
  EXPECT_EQ(contents(first), "first");
  EXPECT_EQ(contents(first.string() + "-journal"), "first journal");
  EXPECT_EQ(contents(second), "second");
  EXPECT_EQ(contents(third), "third");
  EXPECT_EQ(contents(folder.path() / "history (unreadable 2025-01-31 10.22.33) 2.sqlite-journal"),
            "stray");
}

TEST(ClipboardFileSetAsideTest, ANewFileBesideTakesAFreeNameAndMovesNeverReplaceAnything) {
  test_support::TemporaryFolder folder("set-aside");
  const fs::path file = folder.path() / "history.sqlite";
  write(folder.path() / "history (recovering).sqlite", "left from before");
  write(folder.path() / "history (recovering) 2.sqlite-journal", "stray journal");

  const fs::path made = ClipboardFileSetAside::createBeside(file, "recovering");
  EXPECT_EQ(made, folder.path() / "history (recovering) 3.sqlite");
  EXPECT_EQ(contents(made), "");
  // Also shows that the empty file really was created, which the contents check cannot. Group and
  // others get no access.
  EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(contents(folder.path() / "history (recovering).sqlite"), "left from before");

  write(file, "damaged");
  write(fs::path(file.string() + "-journal"), "its journal");
  write(folder.path() / "taken.sqlite-wal", "another's");
  // Nothing named "taken.sqlite" exists; the "-wal" file alone must block the move.
  EXPECT_FALSE(ClipboardFileSetAside::move(file, folder.path() / "taken.sqlite"))
      << "a companion of the new name is there";
  EXPECT_FALSE(ClipboardFileSetAside::move(file, folder.path() / "history (recovering).sqlite"));
  // A refused move leaves the source where it was.
  EXPECT_EQ(contents(file), "damaged");
  EXPECT_EQ(contents(folder.path() / "history (recovering).sqlite"), "left from before");

  ASSERT_TRUE(ClipboardFileSetAside::move(file, folder.path() / "moved.sqlite"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(file.string() + "-journal"));
  EXPECT_EQ(contents(folder.path() / "moved.sqlite"), "damaged");
  EXPECT_EQ(contents(folder.path() / "moved.sqlite-journal"), "its journal");

  write(fs::path(made.string() + "-journal"), "its own journal");
  ClipboardFileSetAside::removeWithCompanions(made);
  EXPECT_FALSE(fs::exists(made));
  EXPECT_FALSE(fs::exists(made.string() + "-journal"));
}

// What it made and kept is found again by name, kept files oldest first; names that only look
// alike are someone else's.
TEST(ClipboardFileSetAsideTest, FindsWhatItMadeAndKeptAgainAndNothingElse) {
  test_support::TemporaryFolder folder("set-aside");
  const fs::path file = folder.path() / "history.sqlite";
  // Created out of order on purpose, so the sorted results below cannot come from creation order.
  for (const char* name :
       {"history (recovering).sqlite", "history (recovering) 3.sqlite",
        "history (recovering) 03.sqlite", "history (recovering)3.sqlite",
        "history (recovering).sqlite-journal", "history (recovering) 2.txt",
        "history (unreadable 2025-01-31 10.22.33) 2.sqlite",
        "history (unreadable 2024-12-01 08.00.00).sqlite",
        "history (unreadable 2025-01-31 10.22.33).sqlite",
        "history (unreadable 2025-01-31 10.22.33).sqlite-journal", "history (unreadable).txt",
        "other (unreadable 2025-01-31 10.22.33).sqlite", "history.sqlite"}) {
    write(folder.path() / name, "x");
  }
  // A number counts only after a space and without a leading zero: " 3" matches, "3" and " 03" do
  // not. Journals and other extensions are left out.
  EXPECT_EQ(ClipboardFileSetAside::madeBeside(file, "recovering"),
            (std::vector<fs::path>{folder.path() / "history (recovering).sqlite",
                                   folder.path() / "history (recovering) 3.sqlite"}));
  // Plain text order would put ") 2.sqlite" before ").sqlite", because a space sorts before a dot;
  // the unnumbered file is the older one and must come first.
  EXPECT_EQ(ClipboardFileSetAside::setAsideFiles(file),
            (std::vector<fs::path>{
                folder.path() / "history (unreadable 2024-12-01 08.00.00).sqlite",
                folder.path() / "history (unreadable 2025-01-31 10.22.33).sqlite",
                folder.path() / "history (unreadable 2025-01-31 10.22.33) 2.sqlite"}));
  EXPECT_EQ(ClipboardFileSetAside::companionsOf(folder.path() / "history (recovering).sqlite"),
            std::vector<fs::path>{folder.path() / "history (recovering).sqlite-journal"});
  EXPECT_TRUE(ClipboardFileSetAside::madeBeside(folder.path() / "gone" / "history.sqlite",
                                                "recovering")
                  .empty())
      << "a folder that is not there holds nothing";
}

TEST(ClipboardFileSetAsideTest, AFileThatIsNotThereIsTheFileSystemsError) {
  test_support::TemporaryFolder folder("set-aside");
  EXPECT_THROW(
      ClipboardFileSetAside::setAside(folder.path() / "history.sqlite", "2025-01-31 10.22.33"),
      fs::filesystem_error);
}

TEST(ClipboardFileSetAsideTest, TheStampIsTheLocalDateAndTimeInSortableOrder) {
  std::tm local{};
  local.tm_year = 2025 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 31;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  // Lets mktime work out whether daylight saving applies, so the hour stays 9 in any time zone.
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  // Single-digit hour, minute and second show the zero padding that makes text order match time
  // order.
  EXPECT_EQ(ClipboardFileSetAside::dateStamp(when), "2025-01-31 09.05.07");
}

}  // namespace
}  // namespace tarnwick
