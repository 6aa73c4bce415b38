// The real program on a home whose clipboard history SQLite finds damaged, started, stopped and
// killed at chosen file calls of its start-over, as a crash or a power cut would: the next start
// finishes or undoes the start-over and every row SQLite still returned is in the history; a quit
// in the middle of it leaves the files as they were; a history of a newer form keeps its rows.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/DamagedClipboardHistory.h"
#include "support/ProgramProcess.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::FolderWatch;
using test_support::HistoryRow;
using test_support::ProgramHome;
using test_support::ProgramProcess;

// Only ends a broken test: a sanitized program starts and reads slowly.
constexpr std::chrono::milliseconds kLimit(test_support::kProcessLimitMs);

// Where the program keeps its clipboard history in a home.
fs::path historyFile(const ProgramHome& home) {
  return home.data() / "app.tarnwick.mac" / "Clipboard" / "history.sqlite";
}

bool isRebuilt(const fs::path& path) {
  return path.filename().string().find("(recovering)") != std::string::npos;
}

// The rows in a history file, as listed: pinned first, each group newest first.
std::vector<HistoryRow> rowsIn(const fs::path& file) {
  SqliteConnection connection(file.string(), SqliteConnection::Access::readOnly);
  SqliteStatement select(connection,
                         "SELECT id,title,pinned FROM clips ORDER BY pinned DESC, recency DESC");
  std::vector<HistoryRow> rows;
  while (select.step()) rows.push_back({select.integer(0), select.text(1), select.integer(2) != 0, 0});
  return rows;
}

// A home whose history lost a page of its table: what SQLite still returns of it is what every
// later history must hold.
class DamagedHome {
 public:
  DamagedHome() {
    const test_support::ReferenceHistory reference(file());
    const auto leaves = test_support::pagesOf(file(), "clips", "leaf");
    test_support::zeroPage(file(), leaves[leaves.size() / 2]);
    damaged = test_support::fileBytes(file());
    expected = test_support::readableRows(file(), reference.rows(), side());
    for (HistoryRow& row : expected) row.recency = 0;
  }

  fs::path file() const { return historyFile(home); }
  fs::path folder() const { return file().parent_path(); }
  fs::path side() const { return home.data() / "oracle.sqlite"; }

  // The history holds every row that still read, the damaged file is kept once, byte for byte,
  // and nothing else is beside them.
  void expectRecovered() const {
    EXPECT_EQ(rowsIn(file()), expected);
    const std::vector<fs::path> others = test_support::otherFiles(file());
    ASSERT_EQ(others.size(), 1u) << "one kept file, no rebuilt file left";
    EXPECT_TRUE(test_support::namedAsKept(others[0], file())) << others[0];
    EXPECT_TRUE(test_support::fileBytes(others[0]) == damaged) << "kept byte for byte";
  }

  ProgramHome home;
  std::string damaged;
  std::vector<HistoryRow> expected;
};

TEST(StoredClipboardHistoryTest, KilledInTheMiddleOfAStartOverTheNextStartFinishesIt) {
  struct Moment {
    const char* name;
    std::string faults;
  };
  const Moment moments[] = {
      {"as the rebuilt file is made", "openwrite:recovering:1:killafter"},
      {"while the rows are carried into it", "write:recovering:3:kill"},
      {"right after the damaged file is set aside", "rename:history:1:killafter"},
      {"before the rebuilt file takes the history's name", "rename:history:2:kill"},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    const DamagedHome damaged;
    {
      ProgramProcess killed(damaged.home, moment.faults);
      ASSERT_TRUE(killed.endsKilled());
    }
    // Whatever the crash left, the next start ends with the rebuilt file in the history's place.
    FolderWatch watch(damaged.folder());
    ProgramProcess again(damaged.home);
    ASSERT_TRUE(again.ready());
    ASSERT_TRUE(watch.waitFor(std::string("history.sqlite"), kLimit))
        << "the history never took its place";
    ASSERT_TRUE(again.terminate());
    damaged.expectRecovered();
  }
}

// Reading the damaged file is made slow (each read of it waits 3 ms, some 2 s for the whole file;
// the rule keeps SQLite from mapping it, so the listing before the start-over reads slowly too),
// so that the quit comes while the start-over reads it: the program ends, and leaves the damaged
// file where it was and nothing beside it, for the next start.
TEST(StoredClipboardHistoryTest, AQuitWhileTheHistoryStartsOverEndsItAndLeavesTheFilesAsTheyWere) {
  const DamagedHome damaged;
  {
    FolderWatch watch(damaged.folder());
    ProgramProcess run(damaged.home, "read:history.sqlite:*:delay=3-3ms");
    ASSERT_TRUE(run.ready());  // its quit on SIGTERM is in place
    ASSERT_TRUE(watch.waitFor([](std::string_view name) { return isRebuilt(name); }, kLimit));
    ASSERT_TRUE(run.terminate());
  }
  EXPECT_TRUE(test_support::fileBytes(damaged.file()) == damaged.damaged);
  EXPECT_TRUE(test_support::otherFiles(damaged.file()).empty());

  FolderWatch watch(damaged.folder());
  ProgramProcess again(damaged.home);
  ASSERT_TRUE(again.ready());
  ASSERT_TRUE(watch.waitFor(std::string("history.sqlite"), kLimit));
  ASSERT_TRUE(again.terminate());
  damaged.expectRecovered();
}

// A history written by a newer program, whose title column has another name: kept aside as it is,
// with every row carried.
TEST(StoredClipboardHistoryTest, AHistoryOfANewerFormKeepsItsRows) {
  ProgramHome home;
  const fs::path file = historyFile(home);
  const test_support::ReferenceHistory reference(file, 50);
  SqliteConnection(file.string()).execute("ALTER TABLE clips RENAME COLUMN title TO label");
  const std::string newer = test_support::fileBytes(file);

  FolderWatch watch(file.parent_path());
  ProgramProcess run(home);
  ASSERT_TRUE(run.ready());
  ASSERT_TRUE(watch.waitFor(std::string("history.sqlite"), kLimit));
  ASSERT_TRUE(run.terminate());
  std::vector<HistoryRow> expected = reference.rows();
  for (HistoryRow& row : expected) row.recency = 0;
  EXPECT_EQ(rowsIn(file), expected);
  const std::vector<fs::path> others = test_support::otherFiles(file);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_TRUE(test_support::fileBytes(others[0]) == newer);
}

}  // namespace
}  // namespace tarnwick
