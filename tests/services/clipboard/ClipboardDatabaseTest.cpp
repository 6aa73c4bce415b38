/*
 * Checks the clipboard history store against real SQLite files in a temporary folder made anew for
 * each test. Tests act through the store that the fixture opens on first use, and look at the
 * result either through its own listing or through a second connection that reads the table
 * directly. That second connection also plants triggers, odd bytes and other ids that the store
 * itself would not write. Dropping the fixture's store makes the next use open the file again,
 * which the tests of old files, logged statements and damage rely on. Injected file system faults
 * and a statement log cover what neither view shows.
 */
#include "services/clipboard/ClipboardDatabase.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "support/Bytes.h"
#include "support/DamagedClipboardHistory.h"
#include "support/FakeImages.h"
#include "support/faults/SystemFaults.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test_support::bytes;
using test_support::FakeImages;
using test_support::fileBytes;
using Format = ClipboardPayload::Format;
using Kind = ClipboardDatabase::Failure::Kind;
namespace type = PasteboardType;

// One item with a single plain string format; the store takes its title from that string.
ClipboardPayload text(std::string_view value) {
  return ClipboardPayload{{{Format{std::string(type::string), bytes(value)}}}};
}

// A copy whose title is `name` and whose stored payload takes about `size` bytes.
ClipboardPayload sized(std::string_view name, std::size_t size) {
  // The filler sits in a second format, so the title stays `name` while the encoded payload grows
  // by `size` bytes.
  return ClipboardPayload{{{Format{std::string(type::string), bytes(name)},
                            Format{std::string(type::html), Data(size, 'x')}}}};
}

// Masks off the file type and keeps the permission bits with setuid, setgid and sticky. If stat
// fails, the expectation is recorded and the zeroed struct gives 0.
unsigned mode(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Only the store's own failure type is turned into a kind; an exception of another type passes
// through and fails the test. When nothing is thrown the returned kind means nothing, but the
// recorded failure still fails the test.
Kind failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const ClipboardDatabase::Failure& failure) {
    return failure.kind();
  }
  ADD_FAILURE() << "no failure";
  return Kind::database;
}

// One row as stored, for checks the listing does not show.
struct Row {
  std::int64_t id;
  std::string title;
  std::string source;
  std::int64_t pinned;
  std::int64_t recency;
  Data digest;
  // Lets whole snapshots of the table be compared before and after an operation.
  friend bool operator==(const Row&, const Row&) = default;
};

class ClipboardDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template has to be a writable string, and it holds
    // the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "clipboard-database-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    root = pattern;
    // Only the path is set here. The folders under the root do not exist yet, so the first open
    // has to make them.
    file = root / "Support" / "app.tarnwick.mac" / "Clipboard" / "history.sqlite";
  }
  void TearDown() override { fs::remove_all(root); }

  // Opens the store on first use and returns the same one until `db` is reset. Tests that change
  // the file while it is closed, or need a fresh connection, reset `db` first. The lookup passed
  // in counts each question per bundle, so tests can tell how often the store asks.
  ClipboardDatabase& database() {
    if (!db)
      db = std::make_unique<ClipboardDatabase>(file, images, [this](const std::string& bundle) {
        ++lookups[bundle];
        const auto found = installed.find(bundle);
        return found == installed.end() ? std::nullopt : std::optional(found->second);
      });
    return *db;
  }

  // Reads through a connection of its own, so it sees only what the store has committed. The order
  // by id makes two snapshots comparable, and a NULL digest would show as empty data.
  std::vector<Row> rows() {
    SqliteConnection connection(file.string());
    SqliteStatement select(connection,
                           "SELECT id,title,source,pinned,recency,digest FROM clips ORDER BY id");
    std::vector<Row> all;
    while (select.step()) {
      all.push_back({select.integer(0), select.text(1), select.text(2), select.integer(3),
                     select.integer(4), select.blob(5).value_or(Data{})});
    }
    return all;
  }

  // The connection is a temporary that closes at the end of the statement, so it holds no lock
  // when the store is used next.
  void execute(const std::string& sql) { SqliteConnection(file.string()).execute(sql); }

  std::vector<std::string> titles() {
    std::vector<std::string> all;
    for (const auto& entry : database().entries()) all.push_back(entry.title);
    return all;
  }

  // Gives the first match in listing order, so titles should be unique in a test that uses it. The
  // 0 after a recorded failure names no row, as SQLite's automatic ids start at 1. It lists all
  // entries, which also triggers application lookups.
  std::int64_t idOf(std::string_view title) {
    for (const auto& entry : database().entries()) {
      if (entry.title == title) return entry.id;
    }
    ADD_FAILURE() << "no entry " << title;
    return 0;
  }

  fs::path root;
  fs::path file;
  FakeImages images;
  // Bundle identifier to application path; a bundle that is not in here counts as not installed.
  std::map<std::string, std::string> installed;
  std::map<std::string, int> lookups;
  std::unique_ptr<ClipboardDatabase> db;
};

TEST_F(ClipboardDatabaseTest, FirstSaveMakesOwnerOnlyFolderAndFileWithTheTable) {
  fs::create_directories(root / "Support");
  // Set explicitly, because the mode create_directories gives depends on the umask. 0755 differs
  // from the 0700 expected of new folders, so a store that tightened existing ones would be
  // noticed.
  fs::permissions(root / "Support", fs::perms(0755));
  database().save(text("Hello"), "com.example.editor", 100);

  EXPECT_EQ(mode(root / "Support"), 0755u) << "an existing folder is left as it was";
  EXPECT_EQ(mode(root / "Support" / "app.tarnwick.mac"), 0700u);
  EXPECT_EQ(mode(file.parent_path()), 0700u);
  EXPECT_EQ(mode(file), 0600u);

  SqliteConnection connection(file.string());
  // SQLite keeps the text of CREATE TABLE as it was written, so the comparison below covers line
  // breaks and spacing too: even a change of layout in the statement fails it.
  SqliteStatement schema(connection, "SELECT sql FROM sqlite_master WHERE name='clips'");
  ASSERT_TRUE(schema.step());
  EXPECT_EQ(
      schema.text(0),
      "CREATE TABLE clips (\n    id INTEGER PRIMARY KEY AUTOINCREMENT, digest BLOB UNIQUE NOT "
      "NULL, "
      "payload BLOB NOT NULL,\n    title TEXT NOT NULL, kind TEXT NOT NULL, source TEXT NOT NULL, "
      "thumbnail BLOB,\n    pinned INTEGER NOT NULL DEFAULT 0, recency INTEGER NOT NULL)");

  // The digest is the SHA-256 of the encoded payload, not of the bare text, worked out here
  // independently of the store.
  const Data stored = text("Hello").encode();
  Data digest(32);
  unsigned int length = 0;
  EVP_Digest(stored.data(), stored.size(), digest.data(), &length, EVP_sha256(), nullptr);
  EXPECT_EQ(rows(), (std::vector<Row>{{1, "Hello", "com.example.editor", 0, 1, digest}}));
}

TEST_F(ClipboardDatabaseTest, TheSameCopyAgainIsOneRowMovedToTheTopWithTheNewSource) {
  images.requests.clear();
  const ClipboardPayload image{{{Format{"public.png", bytes("png")}}}};
  database().save(image, "com.example.viewer", 100);
  database().save(text("other"), "com.example.editor", 100);
  const std::int64_t id = idOf("Image");
  database().pin(id, true, 100);
  // Saving the same payload again has to find the existing row by its content: the id and the pin
  // stay, while the source and the recency are replaced.
  database().save(image, "com.example.browser", 100);

  const auto list = database().entries();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, id);
  EXPECT_EQ(list[0].source, "com.example.browser");
  EXPECT_TRUE(list[0].pinned);
  EXPECT_EQ(list[0].thumbnail, FakeImages::made(bytes("png")));
  const auto stored = rows();
  // The image got 1, the other copy 2, and the image saved again 3. Pinning in between used up no
  // recency, or this would be higher.
  EXPECT_EQ(stored[0].recency, 3) << "one above the largest";
}

TEST_F(ClipboardDatabaseTest, TitleKindAndThumbnailOfTheCopy) {
  // The letter and a combining accent are two code points and three UTF-8 bytes but one visible
  // character, so a cut by bytes or code points would give another title.
  const std::string accented = "e\u0301";
  std::string longText;
  for (int i = 0; i < 70000; ++i) longText += accented;
  std::string cut;
  for (std::size_t i = 0; i < ClipboardDatabase::titleCharacters; ++i) cut += accented;
  // The length is given because the literal holds a NUL: 6 + 1 + 5 = 12 characters. Without it the
  // string would end at "before".
  const std::string withNul("before\0after", 12);

  struct Case {
    const char* name;
    ClipboardPayload payload;
    std::string title;
    std::string kind;
    std::optional<Data> thumbnail;
  };
  const Case cases[] = {
      {"text", text("Hello"), "Hello", "Text", std::nullopt},
      {"text with a NUL character", text(withNul), withNul, "Text", std::nullopt},
      {"title cut to whole characters", text(longText), cut, "Text", std::nullopt},
      {"image made from the PNG format",
       ClipboardPayload{
           {{Format{"public.png", bytes("png")}, Format{"public.tiff", bytes("tiff")}}}},
       "Image", "Image", FakeImages::made(bytes("png"))},
      {"image that does not decode", ClipboardPayload{{{Format{"public.jpeg", bytes("broken")}}}},
       "Image", "Image", std::nullopt},
      {"files", ClipboardPayload{{{Format{"public.file-url", bytes("file:///tmp/a.txt")}}}},
       "a.txt", "Files", std::nullopt},
  };
  for (const auto& c : cases) {
    // Pinned or not, everything goes, so each case is judged on a list of exactly one row.
    database().clear(true);
    database().save(c.payload, std::string("com.example\0source", 18), 100);
    const auto list = database().entries();
    ASSERT_EQ(list.size(), 1u) << c.name;
    EXPECT_EQ(list[0].title, c.title) << c.name;
    EXPECT_EQ(list[0].kind, c.kind) << c.name;
    EXPECT_EQ(list[0].thumbnail, c.thumbnail) << c.name;
    EXPECT_EQ(list[0].source, std::string("com.example\0source", 18)) << c.name;
  }
  // Only the two image cases asked for a thumbnail, the one that failed to decode included. The
  // image with two formats asked once, and text and files did not ask.
  EXPECT_EQ(images.sizes, (std::vector<int>{80, 80}));
}

TEST_F(ClipboardDatabaseTest, TrimKeepsTheNewestUnpinnedRowsUpToTheClampedLimit) {
  struct Case {
    std::int64_t limit;
    std::size_t kept;
  };
  for (int i = 0; i < 5; ++i) database().save(text("row " + std::to_string(i)), "", 100);
  // The cases run on the same rows, so their order matters: 6 leaves all five, 4 deletes one, 0 is
  // raised to 1 and deletes three more, and -3 is raised to 1 and finds nothing left to delete.
  for (const Case c : {Case{6, 5}, Case{4, 4}, Case{0, 1}, Case{-3, 1}}) {
    database().trim(c.limit);
    EXPECT_EQ(titles().size(), c.kept) << c.limit;
  }
  EXPECT_EQ(titles(), std::vector<std::string>{"row 4"});
}

TEST_F(ClipboardDatabaseTest, SavingBeyondTheLimitDeletesTheOldestUnpinnedRowOnly) {
  for (int i = 0; i < 3; ++i) database().save(text("pinned " + std::to_string(i)), "", 100);
  for (int i = 0; i < 3; ++i) database().pin(idOf("pinned " + std::to_string(i)), true, 100);
  // 101 unpinned copies against a limit of 100: "copy 0" goes, and the three pinned rows come on
  // top, which makes 103. The pinned rows are older than every copy, so deleting by age alone
  // would have taken them first.
  for (int i = 0; i < 101; ++i) database().save(text("copy " + std::to_string(i)), "", 100);

  const auto list = titles();
  ASSERT_EQ(list.size(), 103u);
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 4),
            (std::vector<std::string>{"pinned 2", "pinned 1", "pinned 0", "copy 100"}));
  EXPECT_EQ(list.back(), "copy 1");

  for (int i = 0; i < 400; ++i) database().save(text("more " + std::to_string(i)), "", 1000);
  EXPECT_EQ(titles().size(), 503u) << "a limit above 500 keeps 500";
}

TEST_F(ClipboardDatabaseTest, ByteBudgetDeletesOlderUnpinnedRowsEvenBelowTheCount) {
  const std::size_t mib = 1 << 20;
  database().save(sized("pinned", 5 * mib), "", 100);
  database().pin(idOf("pinned"), true, 100);
  // Pinned and unpinned together hold about 65 MiB here and both rows stay. The same total made of
  // unpinned rows alone, after the next save, costs the older row its place.
  database().save(sized("large", 60 * mib), "", 100);
  EXPECT_EQ(titles(), (std::vector<std::string>{"pinned", "large"}))
      << "pinned payloads do not count";
  // Two unpinned rows are far below the count of 100, so only their size can delete one. The older
  // "large" goes and the copy just saved stays.
  database().save(sized("small", 5 * mib), "", 100);
  EXPECT_EQ(titles(), (std::vector<std::string>{"pinned", "small"}));
}

TEST_F(ClipboardDatabaseTest, UnpinningAnOldEntryBeyondTheLimitDeletesIt) {
  database().save(text("old"), "", 2);
  database().pin(idOf("old"), true, 2);
  database().save(text("newer"), "", 2);
  database().save(text("newest"), "", 2);
  EXPECT_EQ(titles(), (std::vector<std::string>{"old", "newest", "newer"}));
  // Unpinning makes three unpinned rows under a limit of 2, so pin() has to trim as well. "old"
  // keeps its early recency when unpinned and is therefore the one deleted.
  database().pin(idOf("old"), false, 2);
  EXPECT_EQ(titles(), (std::vector<std::string>{"newest", "newer"}));
}

TEST_F(ClipboardDatabaseTest, ListsPinnedFirstThenNewestWithApplicationNames) {
  installed["com.example.editor"] = "/Applications/Text Editor.app";
  // The trailing slash leaves an empty last path component; the name shown must still be "Mail".
  installed["com.example.mail"] = "/Applications/Mail.app/";
  database().save(text("a"), "com.example.editor", 100);
  database().save(text("b"), "", 100);
  database().save(text("c"), "com.example.gone", 100);
  database().save(text("d"), "com.example.mail", 100);
  database().save(text("e"), "com.example.editor", 100);
  database().pin(idOf("b"), true, 100);
  database().pin(idOf("a"), true, 100);
  // The saves gave a to e the recencies 1 to 5, and this raises c to 6, above e and d.
  database().touch(idOf("c"));
  // idOf lists the entries and so asked for names already; only the listing below is to be
  // counted.
  lookups.clear();

  std::vector<std::pair<std::string, std::string>> listed;
  for (const auto& entry : database().entries()) listed.emplace_back(entry.title, entry.appName);
  // Pinned rows follow recency too, not the time of pinning: b (2) stands before a (1) although a
  // was pinned last. A source with no installed application is shown as its bundle identifier.
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{{"b", ""},
                                                                      {"a", "Text Editor"},
                                                                      {"c", "com.example.gone"},
                                                                      {"e", "Text Editor"},
                                                                      {"d", "Mail"}}));
  // The editor is the source of two rows but is asked for once in a listing, and the empty source
  // is not asked for.
  EXPECT_EQ(lookups,
            (std::map<std::string, int>{
                {"com.example.editor", 1}, {"com.example.gone", 1}, {"com.example.mail", 1}}));
}

TEST_F(ClipboardDatabaseTest, PayloadsLoadBackAndDeletedRowsAreMissing) {
  const ClipboardPayload copy{
      {{Format{"public.utf8-plain-text", bytes("x")}, Format{"public.png", Data{0, 1, 2}}}}};
  database().save(copy, "", 100);
  database().save(text("other"), "", 100);
  const std::int64_t id = idOf("x");
  EXPECT_EQ(database().payload(id), copy);

  database().remove(id);
  EXPECT_EQ(failureOf([&] { database().payload(id); }), Kind::missingItem);
  // Unlike loading a payload, touching or removing a row that is gone is no error and changes
  // nothing.
  const auto before = rows();
  EXPECT_NO_THROW(database().touch(id));
  EXPECT_NO_THROW(database().remove(id));
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(failureOf([&] { database().payload(9999); }), Kind::missingItem);

  // Written behind the store's back: the row is found, but its payload does not decode. That is
  // reported as a coding error, distinct from a missing item.
  execute("UPDATE clips SET payload=x'626f67757300' WHERE title='other'");
  EXPECT_THROW(database().payload(idOf("other")), ClipboardPayload::CodingError);
}

TEST_F(ClipboardDatabaseTest, ClearingKeepsPinnedRowsUnlessTheyGoToo) {
  database().save(text("a"), "", 100);
  database().save(text("b"), "", 100);
  database().pin(idOf("a"), true, 100);
  database().clear(false);
  EXPECT_EQ(titles(), std::vector<std::string>{"a"});
  database().clear(true);
  EXPECT_TRUE(titles().empty());
}

TEST_F(ClipboardDatabaseTest, AFailedWriteLeavesTheTableAsItWas) {
  database().save(text("first"), "", 100);
  database().save(text("pinned"), "", 100);
  database().pin(idOf("pinned"), true, 100);
  const auto before = rows();

  // A type name with a NUL inside cannot be encoded, so the save fails before a row is written.
  // The length 8 keeps the part after the NUL.
  const ClipboardPayload unstorable{{{Format{std::string("bad\0type", 8), bytes("x")}}}};
  EXPECT_THROW(database().save(unstorable, "", 100), ClipboardPayload::CodingError);
  EXPECT_EQ(rows(), before);

  // Deleting fails from here on, so the trims that follow the insert and the unpin fail: what
  // was written before them in the same transaction goes too.
  execute("CREATE TRIGGER keep BEFORE DELETE ON clips BEGIN SELECT RAISE(ABORT, 'kept'); END");
  // The limit of 1 forces the trim: "third" is inserted, "first" would have to go, and the trigger
  // refuses. ABORT undoes only the statement that failed and leaves the transaction open in
  // SQLite, so the insert disappears only if the store rolls back itself.
  EXPECT_EQ(failureOf([&] { database().save(text("third"), "", 1); }), Kind::database);
  EXPECT_EQ(failureOf([&] { database().pin(idOf("pinned"), false, 1); }), Kind::database);
  EXPECT_EQ(failureOf([&] { database().remove(idOf("first")); }), Kind::database);
  EXPECT_EQ(rows(), before);

  execute("DROP TRIGGER keep");
  // This would fail if one of the refused operations had left its transaction open.
  database().save(text("third"), "", 100);
  EXPECT_EQ(titles(), (std::vector<std::string>{"pinned", "third", "first"}))
      << "the connection works on";
}

// A file made before the recency index gains it when it opens, and one that cannot be written
// now is read on without it (read-only through an injected failure: root may write anything).
TEST_F(ClipboardDatabaseTest, AFileFromBeforeTheRecencyIndexGainsItOrIsReadWithout) {
  // Opened read-only, so that checking for the index cannot change the file whose bytes are
  // compared afterwards.
  const auto indexed = [&] {
    SqliteConnection connection(file.string(), SqliteConnection::Access::readOnly);
    return SqliteStatement(connection, "SELECT 1 FROM sqlite_master WHERE name='clips_recency'")
        .step();
  };
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "writable" : "read-only");
    // The store has to be closed before its folder is deleted; otherwise the next use would go on
    // with the connection to the deleted file.
    db.reset();
    fs::remove_all(file.parent_path());
    database().save(text("older"), "", 100);
    database().save(text("newer"), "", 100);
    db.reset();
    // Stands in for a file made before the index existed: the table is the same and only the index
    // is gone.
    execute("DROP INDEX clips_recency");
    const Data before = fileBytes(file);
    {
      // The first open for writing is the check that the file exists.
      std::optional<test_support::FaultRules> readOnly;
      if (!writable) readOnly.emplace("openwrite:history.sqlite:2+:EROFS");
      EXPECT_EQ(titles(), (std::vector<std::string>{"newer", "older"}));
      // Closed while the fault rule still holds, so the whole life of this connection runs without
      // write access.
      db.reset();
    }
    EXPECT_EQ(indexed(), writable);
    if (!writable) {
      EXPECT_EQ(fileBytes(file), before);
      continue;
    }
    // The limit of 2 makes this save trim "older", so deleting works in a file that has just
    // gained the index.
    database().save(text("newest"), "", 2);
    EXPECT_EQ(titles(), (std::vector<std::string>{"newest", "newer"}));
  }
}

// Every statement text that SQLite prepares on any connection opened while it is alive.
class StatementLog {
 public:
  // The hook applies to the whole process and reaches connections opened from now on, not those
  // already open. There is one current log, so two must not be alive at once.
  StatementLog() {
    std::lock_guard lock(mutex());
    current() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&attach));
  }
  // Cancelling stops new connections from being traced, but one opened earlier keeps its callback.
  // In the test below the fixture's store outlives the log, so the pointer is cleared for `traced`
  // to find nothing.
  ~StatementLog() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&attach));
    std::lock_guard lock(mutex());
    current() = nullptr;
  }
  // Returns a copy made under the lock, so the caller can go through it while statements still
  // run.
  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex());
    return texts_;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static StatementLog*& current() {
    static StatementLog* log = nullptr;
    return log;
  }
  // SQLite calls this for each connection as it opens. A result other than SQLITE_OK would make
  // the open itself fail.
  static int attach(sqlite3* db, const char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traced, nullptr);
    return SQLITE_OK;
  }
  // Called when a statement starts to run. sqlite3_sql gives the text as prepared, with
  // placeholders left in place, so a bound value does not appear and a number found in it was
  // written into the text. The lock covers both the current log and its list.
  static int traced(unsigned, void*, void* statement, void*) {
    std::lock_guard lock(mutex());
    if (current())
      current()->texts_.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
  }
  std::vector<std::string> texts_;
};

TEST_F(ClipboardDatabaseTest, RowIdsAndLimitsReachSqliteAsBoundValuesNeverAsText) {
  // Ids that cannot be mistaken for any other number in a statement.
  database().save(text("seed"), "", 100);
  // The next automatic id follows the largest one in the table, so the second row's id begins with
  // the same digits.
  execute("UPDATE clips SET id=9000000001");
  database().save(text("second"), "", 100);
  const std::int64_t first = idOf("seed");
  const std::int64_t second = idOf("second");
  ASSERT_EQ(first, 9000000001);

  db.reset();  // the log sees connections opened after it
  StatementLog log;
  // The calls run in an order that leaves "seed" to be read at the end: it is pinned first, so
  // neither the trim nor the clearing of unpinned rows takes it.
  database().pin(first, true, 37);
  database().touch(second);
  database().trim(4242);
  database().remove(second);
  database().clear(false);
  EXPECT_EQ(database().payload(first), text("seed"));
  EXPECT_EQ(titles(), std::vector<std::string>{"seed"});

  const auto texts = log.texts();
  ASSERT_FALSE(texts.empty());
  for (const std::string& sql : texts) {
    // 900000000 is the common beginning of both ids, so one search covers them; 37 and 4242 are
    // the limits passed above.
    for (const std::string spliced : {"900000000", "37", "500", "4242", "67108864", "pinned=1"}) {
      EXPECT_EQ(sql.find(spliced), std::string::npos) << spliced << " spliced into: " << sql;
    }
  }
}

// Whether opening fails as a file that will never open (rather than for the moment).
bool opensAsUnreadable(const fs::path& file, Images& images) {
  // Unreadable is handled first, so the second handler sees only failures that do not condemn the
  // file. Those must still be of the database kind.
  try {
    ClipboardDatabase database(file, images);
  } catch (const ClipboardDatabase::Unreadable&) {
    return true;
  } catch (const ClipboardDatabase::Failure& failure) {
    EXPECT_EQ(failure.kind(), Kind::database);
    return false;
  }
  ADD_FAILURE() << "opened";
  return false;
}

TEST_F(ClipboardDatabaseTest, AFileThatIsNoSuchDatabaseIsUnreadableAndKeptAsItWas) {
  fs::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary);
    // 16 characters 512 times make 8192 bytes, more than SQLite's 100-byte header, so the file is
    // refused for its content and not for being short.
    for (int i = 0; i < 512; ++i) out << "not a database, ";
  }
  // Looser than the 0600 of a file the store makes, so a refused open that changed the permissions
  // would show below.
  fs::permissions(file, fs::perms(0644));
  const Data before = fileBytes(file);

  EXPECT_TRUE(opensAsUnreadable(file, images));
  EXPECT_EQ(fileBytes(file), before);
  EXPECT_EQ(mode(file), 0644u);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "no journal or other file is left beside it";

  fs::remove(file);
  // A sound SQLite file this time, with a table of the right name but other columns: the shape has
  // to be checked, not just the name.
  SqliteConnection(file.string()).execute("CREATE TABLE clips (name TEXT)");
  EXPECT_TRUE(opensAsUnreadable(file, images)) << "a table of another shape";

  fs::remove(file);
  fs::create_directory(file);
  EXPECT_FALSE(opensAsUnreadable(file, images)) << "a folder in the way is no file to set aside";
  EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(ClipboardDatabaseTest, DamageMetAfterOpeningIsUnreadableAtEveryCall) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
  };
  const Damage damages[] = {
      {"the table's only page zeroed",
       [](const fs::path& at) {
         test_support::zeroPage(at, test_support::rootPageOf(at, "clips"), 4096);
       }},
      {"the header zeroed, so the file is no database",
       [](const fs::path& at) { test_support::overwrite(at, 0, Data(100, 0)); }},
  };
  struct Call {
    const char* name;
    std::function<void(ClipboardDatabase&, std::int64_t id)> run;
  };
  const Call calls[] = {
      {"entries", [](ClipboardDatabase& d, std::int64_t) { d.entries(); }},
      {"payload", [](ClipboardDatabase& d, std::int64_t id) { d.payload(id); }},
      {"save", [](ClipboardDatabase& d, std::int64_t) { d.save(text("new"), "", 100); }},
      {"pin", [](ClipboardDatabase& d, std::int64_t id) { d.pin(id, true, 100); }},
      {"trim", [](ClipboardDatabase& d, std::int64_t) { d.trim(1); }},
      {"touch", [](ClipboardDatabase& d, std::int64_t id) { d.touch(id); }},
      {"remove", [](ClipboardDatabase& d, std::int64_t id) { d.remove(id); }},
      {"clear unpinned", [](ClipboardDatabase& d, std::int64_t) { d.clear(false); }},
      {"clear all", [](ClipboardDatabase& d, std::int64_t) { d.clear(true); }},
  };
  // Each damage starts from a new file with two rows, and the store stays open while its file is
  // damaged, so the damage is met by the calls and not by the open.
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    db.reset();
    fs::remove_all(file.parent_path());
    database().save(text("first"), "", 100);
    database().save(text("second"), "", 100);
    const std::int64_t id = idOf("first");

    // A refused write is no damage.
    execute("CREATE TRIGGER keep BEFORE DELETE ON clips BEGIN SELECT RAISE(ABORT, 'kept'); END");
    try {
      database().remove(id);
      ADD_FAILURE() << "removed";
    } catch (const ClipboardDatabase::Unreadable&) {
      ADD_FAILURE() << "a refused write taken for damage";
    } catch (const ClipboardDatabase::Failure& failure) {
      EXPECT_EQ(failure.kind(), Kind::database);
    }
    // Besides lifting the refusal, this changes the file through another connection. SQLite then
    // drops the pages the open store has cached, so its next read comes from the disk and meets
    // the damage.
    execute("DROP TRIGGER keep");

    damage.apply(file);
    // All calls go to the same open store, so each must report the damage again even after earlier
    // ones have failed on it.
    for (const Call& call : calls) {
      EXPECT_THROW(call.run(database(), id), ClipboardDatabase::Unreadable) << call.name;
    }
  }
}

TEST_F(ClipboardDatabaseTest, CarriedRowsComeBackAsTheyWereAndLaterCopiesGetLaterIds) {
  const ClipboardPayload image{{{Format{"public.png", bytes("png")}}}};
  const std::vector<ClipboardDatabase::StoredRow> carried = {
      {.id = 7,
       .payload = text("seven").encode(),
       .title = "seven",
       .kind = "Text",
       .source = "com.example.editor",
       .pinned = true,
       .recency = 3},
      {.id = 40,
       .payload = image.encode(),
       .title = "Image",
       .kind = "Image",
       .source = "",
       .thumbnail = bytes("its thumbnail"),
       .recency = 9},
      // The same copy again: one row per copy.
      {.id = 41, .payload = text("seven").encode(), .title = "again", .recency = 12},
      {.id = 55, .payload = text("older").encode(), .title = "older", .recency = 1},
  };
  std::size_t next = 0;
  // The store pulls rows until it gets nullopt. The last argument is the highest id the earlier
  // file gave out, which may lie above every row carried: here 100 against 55.
  database().carry(
      [&]() -> std::optional<ClipboardDatabase::StoredRow> {
        if (next == carried.size()) return std::nullopt;
        return carried[next++];
      },
      100);

  const auto list = database().entries();
  // Four rows were offered and three are kept: 41 has the payload of 7, and the row that came
  // first wins although 41 is more recent. Pinned 7 leads, then 40 (recency 9) and 55 (recency 1).
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, 7);
  EXPECT_TRUE(list[0].pinned);
  EXPECT_EQ(list[0].source, "com.example.editor");
  EXPECT_EQ(list[1].id, 40);
  EXPECT_EQ(list[1].kind, "Image");
  // The stored thumbnail is carried over and not made again from the image.
  EXPECT_EQ(list[1].thumbnail, bytes("its thumbnail"));
  EXPECT_EQ(list[2].id, 55);
  EXPECT_EQ(database().payload(40), image);
  for (const Row& row : rows()) {
    Data digest(32);
    unsigned int length = 0;
    const Data stored = database().payload(row.id).encode();
    EVP_Digest(stored.data(), stored.size(), digest.data(), &length, EVP_sha256(), nullptr);
    EXPECT_EQ(row.digest, digest) << "the digest is the payload's, made anew";
  }

  database().save(text("later"), "", 100);
  EXPECT_EQ(idOf("later"), 101) << "above every id the earlier file gave out";
  EXPECT_EQ(titles(), (std::vector<std::string>{"seven", "later", "Image", "older"}));

  // A failure on the way leaves the table as it was.
  const auto before = rows();
  // The source hands over one good row and then throws. The exception must reach the caller, and
  // the row already taken must be undone.
  EXPECT_THROW(database().carry(
                   [n = 0]() mutable -> std::optional<ClipboardDatabase::StoredRow> {
                     if (n++ == 0) {
                       return ClipboardDatabase::StoredRow{
                           .id = 200, .payload = text("x").encode(), .title = "x", .recency = 50};
                     }
                     throw ClipboardDatabase::Failure(Kind::database, "the source failed");
                   },
                   300),
               ClipboardDatabase::Failure);
  EXPECT_EQ(rows(), before);
  database().save(text("after"), "", 100);
  // 101 was the last id used, so neither the undone row's 200 nor the given bound of 300 has moved
  // the sequence.
  EXPECT_EQ(idOf("after"), 102);
}

TEST_F(ClipboardDatabaseTest, AFolderThatCannotBeMadeIsTheFileSystemsError) {
  fs::create_directories(root / "Support");
  // A plain file stands where a folder of the path is needed. The error is the file system's own
  // and not the store's Failure, so callers have to expect both types.
  std::ofstream(root / "Support" / "app.tarnwick.mac") << "a file";
  EXPECT_THROW(ClipboardDatabase(file, images), fs::filesystem_error);
}

}  // namespace
}  // namespace tarnwick
