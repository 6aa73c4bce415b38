// The clipboard history on a file that SQLite finds damaged, whether while opening it or at any
// later operation: the file is kept aside as it was, and a new history starts with what SQLite
// still returns of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "services/clipboard/ClipboardHistory.h"
#include "support/Bytes.h"
#include "support/ClipboardWorld.h"
#include "support/DamagedClipboardHistory.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::ClipboardWorld;
using test_support::fileBytes;
using test_support::HistoryRow;
using test_support::ReferenceHistory;

// The operation that first meets the damage.
enum class Trigger { startListing, copy, pin, remove, trim, clearUnpinned, restore };

constexpr std::int64_t kLimit = ClipboardDatabase::maxLimit;  // nothing trimmed but by `trim`
constexpr std::int64_t kTrimmedLimit = 50;
constexpr const char* kCopyAfter = "copied after the damage";
constexpr std::int64_t kNew = -1;  // the id of a new copy, in expected lists

class ClipboardHistoryDamageTest : public ::testing::Test {
 protected:
  void SetUp() override { reference.emplace(file()); }

  const fs::path& file() const { return path; }
  fs::path side(const std::string& name) const { return world.folder.path() / name; }
  void settle() { world.scheduler.runUntilIdle(); }
  void capture() {
    history->configure(ClipboardWorld::capturing(kLimit), false);
    settle();
  }
  void open() {
    history = std::make_unique<ClipboardHistory>(world.desktop.platform(), path);
    settle();
  }

  // The listed entries; a new copy's id, checked to be above every id the damaged file still
  // tells of, is `kNew`.
  std::vector<HistoryRow> listed() {
    std::vector<HistoryRow> rows;
    for (const ClipboardEntry& entry : history->entries()) {
      std::int64_t id = entry.id;
      if (entry.title == kCopyAfter) {
        EXPECT_GT(id, newIdsAbove) << "an id the damaged file gave out";
        id = kNew;
      }
      rows.push_back({id, entry.title, entry.pinned, 0});
    }
    return rows;
  }
  static std::vector<HistoryRow> asListed(std::vector<HistoryRow> rows) {
    test_support::sortAsListed(rows);
    for (HistoryRow& row : rows) row.recency = 0;
    return rows;
  }
  const ClipboardEntry* entry(std::int64_t id) {
    for (const ClipboardEntry& e : history->entries()) {
      if (e.id == id) return &e;
    }
    return nullptr;
  }

  // The damaged file, and its journal when there is one, as they are when the history meets
  // them (SQLite rolls a hot journal back as far as it reads, at the first read): what the kept
  // files must be. And what SQLite can still read of them.
  void noteDamagedFiles() {
    const test_support::SettledFiles damaged = test_support::settled(file(),
                                                                     side("settled.sqlite"));
    damagedBytes = damaged.file;
    damagedJournal = damaged.journal;
    const fs::path copy = side("damaged.sqlite");
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(damagedBytes.data()),
               static_cast<std::streamsize>(damagedBytes.size()));
    readable = test_support::readableIds(copy, reference->rows(), side("oracle.sqlite"));
    const std::int64_t lastRow =
        std::max_element(reference->rows().begin(), reference->rows().end(),
                         [](const HistoryRow& a, const HistoryRow& b) { return a.id < b.id; })
            ->id;
    newIdsAbove = std::max(lastRow,
                           test_support::recordedSequence(copy, side("oracle.sqlite")).value_or(0));
    fs::remove(copy);
  }

  // One kept file (with its journal when it had one) under the dated name, byte for byte as it
  // was damaged; the notice names it as at opening; no error.
  void expectKeptOnceAsItWas() {
    const std::vector<fs::path> others = test_support::otherFiles(file());
    ASSERT_EQ(others.size(), damagedJournal ? 2u : 1u) << "one set-aside, nothing else left";
    EXPECT_TRUE(test_support::namedAsKept(others[0], file())) << others[0];
    EXPECT_EQ(fileBytes(others[0]), damagedBytes) << "kept byte for byte";
    if (damagedJournal) {
      EXPECT_EQ(others[1], fs::path(others[0].string() + "-journal"));
      EXPECT_EQ(fileBytes(others[1]), *damagedJournal);
    }
    EXPECT_EQ(history->notice(), test_support::startedOverNotice(others[0].filename().string()));
    EXPECT_EQ(history->error(), std::nullopt);
  }

  // The new history works: a carried image copies back whole, new copies are kept and survive
  // a reopen, clearing works; and the damaged file was set aside once.
  void expectAWorkingHistory(const std::vector<HistoryRow>& expected) {
    for (const HistoryRow& row : expected) {
      if (row.id == kNew || !ReferenceHistory::isImage(row.id)) continue;
      const ClipboardEntry* image = entry(row.id);
      ASSERT_TRUE(image);
      EXPECT_TRUE(image->thumbnail) << "its thumbnail came along";
      std::optional<std::string> failure = "not completed";
      history->restore(
          *image, false, [] { return true; },
          [&](std::optional<std::string> result) { failure = result; });
      settle();
      EXPECT_EQ(failure, std::nullopt);
      const int n = static_cast<int>((row.id - 1) / 3);
      EXPECT_EQ(world.desktop.pasteboard().data(0, PasteboardType::png),
                Data(2400 + n, static_cast<std::uint8_t>(n)));
      break;
    }

    std::vector<HistoryRow> now = listed();
    if (!history->monitoring()) capture();
    if (std::none_of(now.begin(), now.end(), [](const HistoryRow& r) { return r.id == kNew; })) {
      world.copy(kCopyAfter);
    } else {
      world.copy("a later copy");
    }
    EXPECT_EQ(history->error(), std::nullopt);
    now = listed();
    history.reset();
    open();
    EXPECT_EQ(listed(), now) << "what the new history holds survives a reopen";
    EXPECT_EQ(history->notice(), std::nullopt);
    EXPECT_EQ(history->error(), std::nullopt);

    history->clear(false);
    settle();
    std::vector<HistoryRow> pinned;
    for (const HistoryRow& row : now) {
      if (row.pinned) pinned.push_back(row);
    }
    EXPECT_EQ(listed(), pinned);
    EXPECT_TRUE(test_support::otherFiles(file()).empty())
        << "the kept files went with the clearing, and no second set-aside came";
    history->clear(true);
    settle();
    EXPECT_TRUE(history->entries().empty());
    EXPECT_EQ(history->error(), std::nullopt);
  }

  ClipboardWorld world;
  fs::path path = world.databaseFile();
  std::optional<ReferenceHistory> reference;
  std::unique_ptr<ClipboardHistory> history;
  Data damagedBytes;
  std::optional<Data> damagedJournal;
  std::set<std::int64_t> readable;
  std::int64_t newIdsAbove = 0;
};

// --- Damage ---

using Damage = std::function<void(const fs::path& file, const fs::path& side)>;

std::int64_t middle(const std::vector<std::int64_t>& pages) {
  EXPECT_FALSE(pages.empty());
  return pages.empty() ? 1 : pages[pages.size() / 2];
}

void zeroTableInterior(const fs::path& file, const fs::path&) {
  // Below the root: one of its children, holding a part of the rows.
  const auto interior = test_support::pagesOf(file, "clips", "internal");
  ASSERT_GE(interior.size(), 3u) << "a three-level table";
  test_support::zeroPage(file, interior[2]);
}
void zeroTableRoot(const fs::path& file, const fs::path&) {
  test_support::zeroPage(file, test_support::rootPageOf(file, "clips"));
}
void zeroIndexRoot(const fs::path& file, const fs::path&) {
  test_support::zeroPage(file, test_support::rootPageOf(file, "sqlite_autoindex_clips_1"));
}
void zeroTableLeaf(const fs::path& file, const fs::path&) {
  test_support::zeroPage(file, middle(test_support::pagesOf(file, "clips", "leaf")));
}
// Two damaged stretches of the table, and its index besides: walking the table from either end
// stops at one of them, and the rows between are found only by seeking past the first.
void zeroTwoTableLeavesAndIndexRoot(const fs::path& file, const fs::path& side) {
  const auto leaves = test_support::pagesOf(file, "clips", "leaf");
  test_support::zeroPage(file, leaves[leaves.size() / 5]);
  test_support::zeroPage(file, leaves[leaves.size() * 4 / 5]);
  zeroIndexRoot(file, side);
}
void zeroImageOverflow(const fs::path& file, const fs::path&) {
  test_support::zeroPage(file, middle(test_support::pagesOf(file, "clips", "overflow")));
}
void zeroSequence(const fs::path& file, const fs::path&) {
  test_support::zeroPage(file, test_support::rootPageOf(file, "sqlite_sequence"));
}
// The newest rows' page and the sequence: only the indexes still tell how far the ids went.
void zeroLastTableLeafAndSequence(const fs::path& file, const fs::path& side) {
  test_support::zeroPage(file, test_support::pagesOf(file, "clips", "leaf").back());
  zeroSequence(file, side);
}
// No row can be reached, and the search for ids has nothing to stop at but its bounds.
void zeroTableRootAndSequence(const fs::path& file, const fs::path& side) {
  zeroTableRoot(file, side);
  zeroSequence(file, side);
}
// Half the file, ending in the middle of a page. The header still claims the whole file, so
// SQLite refuses it while opening.
void cutShort(const fs::path& file, const fs::path&) {
  const auto size = fs::file_size(file);
  fs::resize_file(file, size / 2 / ReferenceHistory::pageSize * ReferenceHistory::pageSize + 200);
}
// The same while the history has it open: another writer's change counter makes it read again.
void cutShortWhileOpen(const fs::path& file, const fs::path& side) {
  cutShort(file, side);
  test_support::bumpChangeCounter(file);
}
// A crash left a transaction's changes in the file, and then the journal that would undo them
// lost its header: SQLite does not take it for a journal at all, and leaves it be.
void journalHeaderZeroed(const fs::path& file, const fs::path& side) {
  test_support::leaveHotJournal(file, side);
  test_support::overwrite(file.string() + "-journal", 0, Data(28, 0));
}
// ... or lost a record in its middle: SQLite undoes the changes up to it and removes the journal.
void journalRecordZeroed(const fs::path& file, const fs::path& side) {
  test_support::leaveHotJournal(file, side);
  const fs::path journal = file.string() + "-journal";
  test_support::overwrite(journal, static_cast<std::int64_t>(fs::file_size(journal) / 2),
                          Data(600, 0));
}

struct Case {
  const char* name;
  Damage damage;
  Trigger trigger;
  bool listedFirst;  // the history has listed the intact file when the damage comes
  bool costsEntries = true;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"TableInteriorPageMetByTheListingAtStart", zeroTableInterior, Trigger::startListing, false},
    {"TableRootMetByASave", zeroTableRoot, Trigger::copy, true},
    {"IndexRootMetByASave", zeroIndexRoot, Trigger::copy, true, false},
    {"TableLeafMetByAPinsTrim", zeroTableLeaf, Trigger::pin, true},
    {"TableLeafMetByADelete", zeroTableLeaf, Trigger::remove, true},
    {"TableLeafMetByLoadingAPayloadToCopy", zeroTableLeaf, Trigger::restore, true},
    {"TableLeafMetByClearing", zeroTableLeaf, Trigger::clearUnpinned, true},
    {"TwoTableLeavesAndTheIndexRootMetByTheListingAtStart", zeroTwoTableLeavesAndIndexRoot,
     Trigger::startListing, false},
    {"ImageOverflowPageMetByTheListingAtStart", zeroImageOverflow, Trigger::startListing, false},
    {"SequencePageMetByASave", zeroSequence, Trigger::copy, true, false},
    {"LastTableLeafAndSequenceMetByASave", zeroLastTableLeafAndSequence, Trigger::copy, true},
    {"TableRootAndSequenceMetByTheListingAtStart", zeroTableRootAndSequence, Trigger::startListing,
     false},
    {"CutShortMidPageMetWhileOpening", cutShort, Trigger::startListing, false},
    {"CutShortMidPageWhileOpenMetByATrim", cutShortWhileOpen, Trigger::trim, true},
    {"HotJournalWithoutItsHeaderMetByTheListingAtStart", journalHeaderZeroed, Trigger::startListing,
     false},
    {"HotJournalWithARecordZeroedMetByTheListingAtStart", journalRecordZeroed,
     Trigger::startListing, false},
};

class DamageFoundAtAnyOperation : public ClipboardHistoryDamageTest,
                                  public ::testing::WithParamInterface<Case> {};

TEST_P(DamageFoundAtAnyOperation, SetsTheFileAsideOnceAndKeepsWhatSqliteStillReturns) {
  const Case& c = GetParam();
  if (c.listedFirst) {
    open();
    capture();
    ASSERT_EQ(listed(), asListed(reference->rows()));
  }
  c.damage(file(), side("side.sqlite"));
  noteDamagedFiles();
  const std::vector<HistoryRow> kept = test_support::only(reference->rows(), readable);
  ASSERT_EQ(kept.size() < reference->rows().size(), c.costsEntries) << kept.size();

  // The entries the operation is on: one that still reads, one that is lost.
  const auto readableUnpinned = std::find_if(kept.begin(), kept.end(),
                                             [](const HistoryRow& r) { return !r.pinned; });
  const auto lost = std::find_if(reference->rows().begin(), reference->rows().end(),
                                 [&](const HistoryRow& r) { return !readable.count(r.id); });
  std::vector<HistoryRow> expected = kept;
  switch (c.trigger) {
    case Trigger::startListing: open(); break;
    case Trigger::copy:
      world.copy(kCopyAfter);
      expected.push_back({kNew, kCopyAfter, false, std::numeric_limits<std::int64_t>::max()});
      break;
    case Trigger::pin: {
      ASSERT_NE(readableUnpinned, kept.end());
      ClipboardEntry chosen;
      chosen.id = readableUnpinned->id;
      history->pin(chosen);
      settle();
      for (HistoryRow& row : expected) row.pinned |= row.id == chosen.id;
      break;
    }
    case Trigger::remove: {
      ASSERT_NE(lost, reference->rows().end());
      ClipboardEntry chosen;
      chosen.id = lost->id;
      history->remove(chosen);
      settle();
      break;
    }
    case Trigger::trim: {
      history->configure(ClipboardWorld::capturing(kTrimmedLimit), false);
      settle();
      // `expected` is in the listing's order: the newest unpinned entries stay.
      std::vector<HistoryRow> trimmed;
      int unpinned = 0;
      for (const HistoryRow& row : expected) {
        if (row.pinned || ++unpinned <= kTrimmedLimit) trimmed.push_back(row);
      }
      expected = trimmed;
      break;
    }
    case Trigger::clearUnpinned:
      history->clear(false);
      settle();
      std::erase_if(expected, [](const HistoryRow& row) { return !row.pinned; });
      break;
    case Trigger::restore: {
      ASSERT_NE(lost, reference->rows().end());
      ClipboardEntry chosen;
      chosen.id = lost->id;
      std::optional<std::string> failure;
      history->restore(
          chosen, false, [] { return true; },
          [&](std::optional<std::string> result) { failure = result; });
      settle();
      EXPECT_EQ(failure, std::string(ClipboardHistory::copyFailedMessage))
          << "the entry did not survive";
      break;
    }
  }

  if (c.trigger == Trigger::clearUnpinned) {
    // Kept files hold old copies too: the clearing that met the damage takes the one it made.
    EXPECT_TRUE(test_support::otherFiles(file()).empty());
    EXPECT_EQ(history->notice(), std::nullopt) << "no notice names a file that is gone";
    EXPECT_EQ(history->error(), std::nullopt);
  } else {
    expectKeptOnceAsItWas();
  }
  EXPECT_EQ(listed(), asListed(expected)) << "every entry SQLite still returns, as it was";
  expectAWorkingHistory(asListed(expected));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageFoundAtAnyOperation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Writes beyond `bytes` of any file fail, as on a full disk, while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &signal_);  // the write fails instead
    ::getrlimit(RLIMIT_FSIZE, &limit_);
    const struct rlimit lower = {bytes, limit_.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &limit_);
    ::sigaction(SIGXFSZ, &signal_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit limit_ {};
  struct sigaction signal_ {};
};

TEST_F(ClipboardHistoryDamageTest, ARecoveryThatCannotFinishLeavesTheFileInPlaceAndFailsVisibly) {
  struct Case {
    const char* name;
    // The history's name; one whose dated name would be too long for the file system cannot be
    // set aside.
    std::string stem;
    bool diskFull;
    bool recoversLater;
  };
  const Case cases[] = {
      {"the disk is full for the new history", "history", true, true},
      {"the file cannot be renamed aside", std::string(220, 'h'), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.reset();
    fs::remove_all(file().parent_path());
    path = world.databaseFile().parent_path() / (c.stem + ".sqlite");
    reference.emplace(file());
    open();
    capture();
    const std::vector<HistoryRow> all = asListed(reference->rows());
    ASSERT_EQ(listed(), all);
    zeroIndexRoot(file(), side("side.sqlite"));
    const Data damaged = fileBytes(file());

    for (int attempt = 0; attempt < 2; ++attempt) {
      {
        std::optional<FileSizeLimit> full;
        if (c.diskFull) full.emplace(64 * 1024);
        world.copy("not kept " + std::to_string(attempt));
      }
      EXPECT_EQ(history->error(), std::string(ClipboardHistory::updateFailedMessage));
      EXPECT_EQ(history->notice(), std::nullopt);
      EXPECT_EQ(listed(), all) << "the last good list stays";
      EXPECT_EQ(fileBytes(file()), damaged) << "left where it was, byte for byte";
      EXPECT_TRUE(test_support::otherFiles(file()).empty()) << "nothing left of the attempt";
    }

    world.copy(kCopyAfter);
    if (!c.recoversLater) {
      EXPECT_EQ(history->error(), std::string(ClipboardHistory::updateFailedMessage));
      EXPECT_EQ(fileBytes(file()), damaged);
      continue;
    }
    damagedBytes = damaged;
    damagedJournal.reset();
    newIdsAbove = ReferenceHistory::highestId;
    expectKeptOnceAsItWas();
    std::vector<HistoryRow> expected = reference->rows();
    expected.push_back({kNew, kCopyAfter, false, std::numeric_limits<std::int64_t>::max()});
    EXPECT_EQ(listed(), asListed(expected));
  }
}


// A row deleted in this run is gone from the file, and so is every trace of its id once the
// newest page, the sequence and the indexes are damaged: only the history still knows it.
TEST_F(ClipboardHistoryDamageTest, AnIdTheHistoryHandedOutIsNeverGivenAgain) {
  open();
  capture();
  std::int64_t newest = 0;
  for (const HistoryRow& row : reference->rows()) newest = std::max(newest, row.id);
  ClipboardEntry chosen;
  chosen.id = newest;
  history->remove(chosen);
  settle();
  ASSERT_EQ(entry(newest), nullptr);

  zeroLastTableLeafAndSequence(file(), side("side.sqlite"));
  for (const char* index : {"sqlite_autoindex_clips_1", "clips_recency"}) {
    test_support::zeroPage(file(), test_support::rootPageOf(file(), index));
  }
  newIdsAbove = newest;
  world.copy(kCopyAfter);
  EXPECT_TRUE(history->notice());
  const std::vector<HistoryRow> now = listed();  // checks the new copy's id
  EXPECT_TRUE(std::any_of(now.begin(), now.end(), [](const HistoryRow& r) { return r.id == kNew; }));
}

// "Clear history…" takes the files that damaged histories were kept as, with their journals:
// they hold old copies too. Other files stay. A kept file that cannot be removed is the history's
// error, and the notice that names it stays.
TEST_F(ClipboardHistoryDamageTest, ClearingRemovesEveryKeptFileAndTheNoticeThatNamesIt) {
  const fs::path folder = file().parent_path();
  const std::vector<fs::path> earlier = {
      folder / "history (unreadable 2024-12-01 08.00.00).sqlite",
      folder / "history (unreadable 2024-12-01 08.00.00).sqlite-journal",
      folder / "history (unreadable 2024-12-01 08.00.00) 2.sqlite",
  };
  const std::vector<fs::path> others = {folder / "history (unreadable) notes.txt",
                                        folder / "other.sqlite"};
  for (const auto& list : {earlier, others}) {
    for (const fs::path& path : list) test_support::writeFileBytes(path, test_support::bytes("x"));
  }
  zeroTableLeaf(file(), side("side.sqlite"));
  open();
  ASSERT_TRUE(history->notice());
  ASSERT_EQ(test_support::otherFiles(file()).size(), earlier.size() + others.size() + 1);
  const std::vector<ClipboardEntry> before = history->entries();

  {
    test_support::FaultRules faults("unlink:unreadable:*:EACCES");
    history->clear(false);
    settle();
  }
  EXPECT_EQ(history->error(), std::string(ClipboardHistory::updateFailedMessage));
  EXPECT_TRUE(history->notice());
  EXPECT_EQ(test_support::otherFiles(file()).size(), earlier.size() + others.size() + 1);

  history->clear(false);
  settle();
  EXPECT_EQ(history->error(), std::nullopt);
  EXPECT_EQ(history->notice(), std::nullopt) << "the file it named is gone";
  EXPECT_EQ(test_support::otherFiles(file()), others);
  EXPECT_LT(history->entries().size(), before.size());
  EXPECT_TRUE(std::all_of(history->entries().begin(), history->entries().end(),
                          [](const ClipboardEntry& e) { return e.pinned; }));
}

// A history written by a newer program, whose table has another form: set aside as it is, with
// its rows carried by their columns' names; what a column no longer there held is made from
// the payload (title, kind, an image's thumbnail) or taken from the id's order (recency).
TEST_F(ClipboardHistoryDamageTest, AHistoryOfANewerFormIsKeptAsideWithItsRowsCarriedByName) {
  struct Case {
    const char* name;
    std::vector<std::string> statements;
  };
  const Case cases[] = {
      {"a renamed title", {"ALTER TABLE clips RENAME COLUMN title TO label"}},
      {"a renamed recency", {"ALTER TABLE clips RENAME COLUMN recency TO usedAt"}},
      {"a renamed thumbnail", {"ALTER TABLE clips RENAME COLUMN thumbnail TO preview"}},
      {"a renamed kind and a renamed id",
       {"ALTER TABLE clips RENAME COLUMN kind TO category",
        "ALTER TABLE clips RENAME COLUMN id TO clipId"}},
      {"a column no save of ours would fill",
       {"ALTER TABLE clips RENAME TO earlier",
        "CREATE TABLE clips (id INTEGER PRIMARY KEY AUTOINCREMENT, device TEXT NOT NULL,\n"
        "    digest BLOB UNIQUE NOT NULL, payload BLOB NOT NULL, title TEXT NOT NULL,\n"
        "    kind TEXT NOT NULL, source TEXT NOT NULL, thumbnail BLOB,\n"
        "    pinned INTEGER NOT NULL DEFAULT 0, recency INTEGER NOT NULL)",
        "INSERT INTO clips SELECT id,'this Mac',digest,payload,title,kind,source,thumbnail,"
        "pinned,recency FROM earlier",
        "DROP TABLE earlier"}},
  };
  constexpr int kEntries = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.reset();
    fs::remove_all(file().parent_path());
    reference.emplace(file(), kEntries);
    {
      SqliteConnection connection(file().string());
      for (const std::string& statement : c.statements) connection.execute(statement);
    }
    damagedBytes = fileBytes(file());
    damagedJournal.reset();
    newIdsAbove = ReferenceHistory::highestIdFor(kEntries) - 2;

    open();
    expectKeptOnceAsItWas();
    EXPECT_EQ(listed(), asListed(reference->rows())) << "every row, in its order";
    for (const ClipboardEntry& entry : history->entries()) {
      EXPECT_EQ(entry.kind, ReferenceHistory::isImage(entry.id) ? "Image" : "Text");
      EXPECT_EQ(entry.thumbnail.has_value(), ReferenceHistory::isImage(entry.id)) << entry.id;
    }
    capture();
    world.copy(kCopyAfter);
    EXPECT_EQ(history->error(), std::nullopt);
    EXPECT_EQ(history->entries().size(), reference->rows().size() + 1);
  }
}

// An earlier version left the rebuilt file beside a history it then made anew: its rows come
// back as the history's oldest, under ids never given out, and the file goes.
TEST_F(ClipboardHistoryDamageTest, ARebuiltFileLeftBesideANewHistoryIsCarriedInAsItsOldest) {
  const fs::path rebuilt = file().parent_path() / "history (recovering).sqlite";
  fs::rename(file(), rebuilt);
  {
    ClipboardDatabase anew(file(), world.images);
    for (const char* text : {"first copy of the new history", "second copy of the new history"}) {
      ClipboardPayload payload;
      payload.items = {{{std::string(PasteboardType::string), test_support::bytes(text)}}};
      anew.save(payload, "", kLimit);
    }
  }

  open();
  EXPECT_TRUE(test_support::otherFiles(file()).empty()) << "the rebuilt file is gone";
  std::vector<std::string> titles;
  std::vector<std::string> expected;
  for (const HistoryRow& row : reference->rows()) {
    if (row.pinned) expected.push_back(row.title);
  }
  expected.push_back("second copy of the new history");
  expected.push_back("first copy of the new history");
  for (const HistoryRow& row : reference->rows()) {
    if (!row.pinned) expected.push_back(row.title);
  }
  for (const ClipboardEntry& e : history->entries()) {
    titles.push_back(e.title);
    if (e.title.starts_with("Copy") || e.title == "Image") {
      EXPECT_GT(e.id, ReferenceHistory::highestId) << "an id the rebuilt file gave out";
    }
  }
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(history->notice(), std::nullopt);

  history.reset();
  open();
  EXPECT_EQ(test_support::titles(*history), expected) << "carried once";
}

}  // namespace
}  // namespace tarnwick
