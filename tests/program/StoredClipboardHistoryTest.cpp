// The real program on a home whose clipboard history SQLite finds damaged, started, stopped and
// killed at chosen file calls of its start-over, as a crash or a power cut would: the next start
// finishes or undoes the start-over and every row SQLite still returned is in the history; a quit
// or a disk's read error in the middle of it leaves the files as they were; a history of a newer
// form keeps its rows.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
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

  // A start with nothing in its way ends with the rebuilt file in the history's place, and
  // recovered.
  void expectTheNextStartRecovers() const {
    FolderWatch watch(folder());
    ProgramProcess again(home);
    ASSERT_TRUE(again.ready());
    ASSERT_TRUE(watch.waitFor(std::string("history.sqlite"), kLimit))
        << "the history never took its place";
    ASSERT_TRUE(again.terminate());
    expectRecovered();
  }

  // The damaged file where it was, byte for byte, and nothing beside it.
  void expectLeftAsItWas() const {
    EXPECT_TRUE(test_support::fileBytes(file()) == damaged) << "left as it was";
    EXPECT_TRUE(test_support::otherFiles(file()).empty()) << "nothing kept or left beside";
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
    damaged.expectTheNextStartRecovers();
  }
}

// Reading the damaged file is made slow (each read of it waits 3 ms, some 2 s for the whole file,
// the listing before the start-over included), so that the quit comes while the start-over reads
// it: the program ends, and leaves the damaged file where it was and nothing beside it, for the
// next start.
TEST(StoredClipboardHistoryTest, AQuitWhileTheHistoryStartsOverEndsItAndLeavesTheFilesAsTheyWere) {
  const DamagedHome damaged;
  {
    FolderWatch watch(damaged.folder());
    ProgramProcess run(damaged.home, "read:history.sqlite:*:delay=3-3ms");
    ASSERT_TRUE(run.ready());  // its quit on SIGTERM is in place
    ASSERT_TRUE(watch.waitFor([](std::string_view name) { return isRebuilt(name); }, kLimit));
    ASSERT_TRUE(run.terminate());
  }
  damaged.expectLeftAsItWas();
  damaged.expectTheNextStartRecovers();
}

// How many reads of the damaged file a start with working reads makes before its start-over makes
// the rebuilt file, and in all: the start-over's reading lies between the two.
struct ReadsOfTheDamagedFile {
  int beforeTheStartOver = 0;
  int inAll = 0;
};

ReadsOfTheDamagedFile countReadsOfTheDamagedFile() {
  const DamagedHome damaged;
  const fs::path log = damaged.home.path() / "calls.log";
  {
    FolderWatch watch(damaged.folder());
    ProgramProcess run(damaged.home,
                       "read:history.sqlite:*:log;openwrite:recovering:*:log;log=" + log.string());
    EXPECT_TRUE(run.ready());
    EXPECT_TRUE(watch.waitFor(std::string("history.sqlite"), kLimit)) << "no start-over";
    EXPECT_TRUE(run.terminate());
  }
  ReadsOfTheDamagedFile reads;
  bool rebuilding = false;
  std::istringstream calls(test_support::fileBytes(log));
  for (std::string line; std::getline(calls, line);) {
    if (line.starts_with("open ") && line.find("(recovering)") != std::string::npos) {
      rebuilding = true;
    } else if (line.starts_with("read ") && line.ends_with("/history.sqlite")) {
      ++reads.inAll;
      if (!rebuilding) ++reads.beforeTheStartOver;
    }
  }
  return reads;
}

// The disk fails every read of the damaged file from a point of the start-over's reading on: a
// read error is no damage, so the start-over fails and leaves the damaged file where it was, with
// nothing beside it, rather than keeping only the rows read before it. The next start, with reads
// that work, carries every row that reads.
TEST(StoredClipboardHistoryTest, AReadErrorWhileTheHistoryStartsOverCostsNoRow) {
  const ReadsOfTheDamagedFile reads = countReadsOfTheDamagedFile();
  ASSERT_GT(reads.inAll - reads.beforeTheStartOver, 3) << "the start-over reads the damaged file";
  for (const int third : {1, 2}) {
    const int failing =
        reads.beforeTheStartOver + (reads.inAll - reads.beforeTheStartOver) * third / 3 + 1;
    SCOPED_TRACE("reads failing from the " + std::to_string(failing) + "th");
    const DamagedHome damaged;
    {
      FolderWatch gone(damaged.folder(), IN_DELETE | IN_MOVED_FROM);
      ProgramProcess run(damaged.home,
                         "read:history.sqlite:" + std::to_string(failing) + "+:EIO");
      ASSERT_TRUE(run.ready());
      ASSERT_TRUE(gone.waitFor([](std::string_view name) { return isRebuilt(name); }, kLimit))
          << "the start-over never ended";
      ASSERT_TRUE(run.terminate());
    }
    damaged.expectLeftAsItWas();
    damaged.expectTheNextStartRecovers();
  }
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
