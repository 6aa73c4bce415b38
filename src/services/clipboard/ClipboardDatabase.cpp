#include "services/clipboard/ClipboardDatabase.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <initializer_list>
#include <map>
#include <system_error>

#include "models/text/Graphemes.h"

namespace tarnwick {

namespace {

namespace fs = std::filesystem;
using Failure = ClipboardDatabase::Failure;

constexpr const char* createTable =
    "CREATE TABLE IF NOT EXISTS clips (\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT, digest BLOB UNIQUE NOT NULL, payload BLOB NOT "
    "NULL,\n"
    "    title TEXT NOT NULL, kind TEXT NOT NULL, source TEXT NOT NULL, thumbnail BLOB,\n"
    "    pinned INTEGER NOT NULL DEFAULT 0, recency INTEGER NOT NULL)";

constexpr const char* insertClip =
    "INSERT INTO clips(digest,payload,title,kind,source,thumbnail,recency)\n"
    "VALUES(?,?,?,?,?,?,(SELECT COALESCE(MAX(recency),0)+1 FROM clips))\n"
    "ON CONFLICT(digest) DO UPDATE SET recency=excluded.recency, source=excluded.source";

// Finds each save's recency (the largest plus one) and the trim's newest rows without reading
// the whole table. Made when missing, so that files from before it gain it.
constexpr const char* createRecencyIndex =
    "CREATE INDEX IF NOT EXISTS clips_recency ON clips(recency)";

// The count: every unpinned row older than the `limit`th newest goes; the index finds it.
constexpr const char* trimBeyondCount =
    "DELETE FROM clips WHERE pinned=0 AND recency<(\n"
    "    SELECT recency FROM clips WHERE pinned=0 ORDER BY recency DESC LIMIT 1 OFFSET ?)";
// The byte budget: the unpinned rows newest first, along the index, summed up to the first row
// beyond it; that row and every older unpinned one go.
constexpr const char* unpinnedNewestFirst =
    "SELECT recency, length(payload) FROM clips WHERE pinned=0 ORDER BY recency DESC";
constexpr const char* trimFrom = "DELETE FROM clips WHERE pinned=0 AND recency<=?";
// Every payload byte is stored in the file: a file no larger than the budget cannot hold rows
// beyond it.
constexpr const char* fileSize =
    "SELECT page_count*page_size FROM pragma_page_count(), pragma_page_size()";

constexpr const char* listClips =
    "SELECT id,title,kind,source,pinned,thumbnail FROM clips ORDER BY pinned DESC, recency DESC";

constexpr const char* selectPayload = "SELECT payload FROM clips WHERE id=?";
constexpr const char* pinClip = "UPDATE clips SET pinned=? WHERE id=?";
constexpr const char* touchClip =
    "UPDATE clips SET recency=(SELECT MAX(recency)+1 FROM clips) WHERE id=?";
constexpr const char* deleteClip = "DELETE FROM clips WHERE id=?";
constexpr const char* clearUnpinned = "DELETE FROM clips WHERE pinned=0";
constexpr const char* clearAll = "DELETE FROM clips";

constexpr const char* carryClip =
    "INSERT INTO clips(id,digest,payload,title,kind,source,thumbnail,pinned,recency)\n"
    "VALUES(?,?,?,?,?,?,?,?,?) ON CONFLICT DO NOTHING";
constexpr const char* carryClipAnew =
    "INSERT INTO clips(digest,payload,title,kind,source,thumbnail,pinned,recency)\n"
    "VALUES(?,?,?,?,?,?,?,?) ON CONFLICT DO NOTHING";
constexpr const char* raiseSequence =
    "UPDATE sqlite_sequence SET seq=MAX(seq,?) WHERE name='clips'";
constexpr const char* startSequence =
    "INSERT INTO sqlite_sequence(name,seq) SELECT 'clips',?\n"
    "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name='clips')";
constexpr const char* highestGivenOut =
    "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name='clips'),0),\n"
    "           COALESCE((SELECT MAX(id) FROM clips),0))";
constexpr const char* oldestRecency = "SELECT MIN(recency) FROM clips";
constexpr const char* newestRecencyFrom = "SELECT MAX(recency) FROM clips WHERE id>=?";
constexpr const char* shiftRecencyFrom = "UPDATE clips SET recency=recency+? WHERE id>=?";

// Columns that a table of another form requires and this program's inserts would never fill:
// every save would fail on them.
constexpr const char* columnsNotOurs =
    "SELECT name FROM pragma_table_info('clips') WHERE \"notnull\" AND dflt_value IS NULL AND\n"
    "    pk=0 AND lower(name) NOT IN ('digest','payload','title','kind','source','recency')";

[[noreturn]] void throwSystemError(const char* what, const fs::path& path, int error) {
  throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Creates the folder and any missing parents; only the folders made here get mode 0700.
void createFolder(const fs::path& folder) {
  if (folder.empty()) return;
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) throwSystemError("not a folder", folder, ENOTDIR);
    return;
  }
  if (errno != ENOENT) throwSystemError("cannot reach the folder", folder, errno);
  if (folder.has_relative_path() && folder.parent_path() != folder)
    createFolder(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0) {
    if (errno == EEXIST) return;
    throwSystemError("cannot create the folder", folder, errno);
  }
  // The process's umask may have taken bits away; the folder is exactly owner-only.
  if (::chmod(folder.c_str(), 0700) != 0)
    throwSystemError("cannot set the folder's mode", folder, errno);
}

// SQLite would create the file with mode 0644; make it owner-only first. An existing file (or
// whatever else is at the path) is left as it is.
void createFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return;
    throw Failure(Failure::Kind::database, "cannot create " + file.string());
  }
  const bool owned = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!owned) throw Failure(Failure::Kind::database, "cannot set the mode of " + file.string());
}

std::array<std::uint8_t, 32> sha256(const Data& bytes) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    throw Failure(Failure::Kind::database, "SHA-256 digest failed");
  }
  return digest;
}

// Runs one statement that returns no rows, with its integer parameters bound in order.
void run(SqliteConnection& db, std::string_view sql,
         std::initializer_list<std::int64_t> values = {}) {
  SqliteStatement statement(db, sql);
  int index = 1;
  for (const std::int64_t value : values) statement.bind(index++, value);
  if (statement.step()) throw SqliteError(0, "the statement returned a row");
}

// Runs a database operation. A file that SQLite finds damaged, whenever it does, is unreadable for
// good; any other SQLite failure is the database failure, which may pass.
template <typename Operation>
auto guarded(Operation operation) {
  try {
    return operation();
  } catch (const SqliteError& error) {
    if (error.meansDamagedFile()) throw ClipboardDatabase::Unreadable(error.what());
    throw Failure(Failure::Kind::database, error.what());
  }
}

// Opens the connection: a file that SQLite finds is no database, or damaged, or whose table has
// another shape, is unreadable for good; other failures may pass (busy, rights, space).
template <typename Open>
auto opened(Open open) {
  try {
    return open();
  } catch (const SqliteError& error) {
    if (error.meansDamagedFile() || (error.code() & 0xff) == SQLITE_ERROR) {
      throw ClipboardDatabase::Unreadable(error.what());
    }
    throw Failure(Failure::Kind::database, error.what());
  }
}

// An immediate transaction that is rolled back unless committed. The rollback's own result is
// of no use: the failure that led to it is what the caller hears.
class Transaction {
 public:
  explicit Transaction(SqliteConnection& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!committed_) {
      try {
        db_.execute("ROLLBACK");
      } catch (const SqliteError&) {
      }
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit() {
    db_.execute("COMMIT");
    committed_ = true;
  }

 private:
  SqliteConnection& db_;
  bool committed_ = false;
};

// The application's display name: its bundle's file name without the extension.
std::string displayName(const std::string& bundlePath) {
  fs::path path(bundlePath);
  if (!path.has_filename()) path = path.parent_path();
  return path.stem().string();
}

}  // namespace

Failure::Failure(Kind kind, std::string detail) : kind_(kind) {
  text_ = kind == Kind::database ? "clipboard database failure"
                                 : "no stored payload for this entry";
  if (!detail.empty()) text_ += ": " + detail;
}

ClipboardDatabase::ClipboardDatabase(const fs::path& file, Images& images,
                                     ApplicationLocator locateApplication)
    : images_(images), locateApplication_(std::move(locateApplication)) {
  createFolder(file.parent_path());
  createFile(file);
  // A file that is not empty (new) and does not begin as every SQLite database does is not handed
  // to SQLite at all, which would otherwise treat a journal beside it as its own. A file that
  // cannot be read here is SQLite's to explain.
  const SqliteFileStart start = sqliteFileStart(file);
  if (start == SqliteFileStart::other) throw Unreadable("not an SQLite database: " + file.string());
  db_ = opened([&] {
    auto db = std::make_unique<SqliteConnection>(file.string());
    db->setBusyTimeout(2000);
    db->execute("PRAGMA secure_delete=ON");
    // No memory map: a page the disk fails to read through one ends the program (SIGBUS) at
    // every start, where a read call fails as an I/O error the history tells. The cache holds the
    // listing's sort of up to 500 rows with their thumbnails in memory; with the default 2 MB it
    // spills to a temporary file.
    db->execute("PRAGMA cache_size=-16384");
    if (start == SqliteFileStart::nothing) {
      // A new file gets its table and index in one commit, not one each: each commit syncs the
      // disk four times, and a start-over makes its new file while a quit may be waiting.
      db->execute("BEGIN IMMEDIATE");
      db->execute(createTable);
      db->execute(createRecencyIndex);
      db->execute("COMMIT");
    }
    db->execute(createTable);
    // A `clips` table of another shape passes the CREATE; the statements tell, or a column that
    // no save would fill.
    for (const char* sql : {insertClip, listClips, unpinnedNewestFirst}) SqliteStatement(*db, sql);
    if (SqliteStatement(*db, columnsNotOurs).step()) {
      throw ClipboardDatabase::Unreadable("a column this program cannot fill: " + file.string());
    }
    try {
      db->execute(createRecencyIndex);
    } catch (const SqliteError& error) {
      // A file that cannot be written now (read-only, busy, full) is still read without it.
      if (error.meansDamagedFile() || (error.code() & 0xff) == SQLITE_ERROR) throw;
    }
    return db;
  });
}

void ClipboardDatabase::save(const ClipboardPayload& payload, const std::string& source,
                             std::int64_t limit) {
  const Data stored = payload.encode();
  const auto digest = sha256(stored);
  const std::string title = payload.title();
  const std::string_view kind = payload.kind();
  const auto image = payload.image();
  const std::optional<Data> thumbnail = image ? images_.thumbnail(*image, thumbnailPixels)
                                              : std::nullopt;

  guarded([&] {
    Transaction transaction(*db_);
    {
      SqliteStatement insert(*db_, insertClip);
      insert.bindBlob(1, digest);
      insert.bindBlob(2, stored);
      insert.bindText(3, Graphemes::prefix(title, titleCharacters));
      insert.bindText(4, kind);
      insert.bindText(5, source);
      if (thumbnail) insert.bindBlob(6, *thumbnail);
      if (insert.step()) throw SqliteError(0, "the insert returned a row");
    }
    trimRows(limit);
    transaction.commit();
  });
}

void ClipboardDatabase::trim(std::int64_t limit) {
  guarded([&] { trimRows(limit); });
}

void ClipboardDatabase::trimRows(std::int64_t limit) {
  const std::int64_t clamped = std::clamp<std::int64_t>(limit, 1, maxLimit);
  run(*db_, trimBeyondCount, {clamped - 1});
  {
    SqliteStatement size(*db_, fileSize);
    if (!size.step() || size.integer(0) <= byteBudget) return;
  }
  // The recency at which older unpinned rows start to go. A row that ties with the last one kept
  // stays: the trim never takes a row the budget allows.
  std::optional<std::int64_t> cut;
  {
    SqliteStatement select(*db_, unpinnedNewestFirst);
    std::int64_t bytes = 0;
    std::optional<std::int64_t> lastKept;
    while (select.step()) {
      const std::int64_t recency = select.integer(0);
      bytes += select.integer(1);
      if (bytes > byteBudget) {
        cut = lastKept ? *lastKept - 1 : recency;
        break;
      }
      lastKept = recency;
    }
  }
  if (cut) run(*db_, trimFrom, {*cut});
}

std::vector<ClipboardEntry> ClipboardDatabase::entries() {
  return guarded([&] {
    std::vector<ClipboardEntry> list;
    std::map<std::string, std::string> names;  // for this listing only: applications come and go
    SqliteStatement select(*db_, listClips);
    while (select.step()) {
      ClipboardEntry entry;
      entry.id = select.integer(0);
      entry.title = select.text(1);
      entry.kind = select.text(2);
      entry.source = select.text(3);
      entry.pinned = select.integer(4) != 0;
      entry.thumbnail = select.blob(5);
      if (!entry.source.empty()) {
        auto known = names.find(entry.source);
        if (known == names.end()) {
          const auto bundle = locateApplication_ ? locateApplication_(entry.source) : std::nullopt;
          known = names.emplace(entry.source, bundle ? displayName(*bundle) : entry.source).first;
        }
        entry.appName = known->second;
      }
      list.push_back(std::move(entry));
    }
    return list;
  });
}

ClipboardPayload ClipboardDatabase::payload(std::int64_t id) {
  const std::optional<Data> stored = guarded([&]() -> std::optional<Data> {
    SqliteStatement select(*db_, selectPayload);
    select.bind(1, id);
    if (!select.step()) return std::nullopt;
    return select.blob(0);
  });
  if (!stored || stored->empty()) throw Failure(Failure::Kind::missingItem);
  return ClipboardPayload::decode(*stored);
}

void ClipboardDatabase::pin(std::int64_t id, bool value, std::int64_t limit) {
  guarded([&] {
    Transaction transaction(*db_);
    run(*db_, pinClip, {value ? 1 : 0, id});
    trimRows(limit);
    transaction.commit();
  });
}

void ClipboardDatabase::touch(std::int64_t id) {
  guarded([&] { run(*db_, touchClip, {id}); });
}

void ClipboardDatabase::remove(std::int64_t id) {
  guarded([&] { run(*db_, deleteClip, {id}); });
}

void ClipboardDatabase::clear(bool includingPinned) {
  guarded([&] { run(*db_, includingPinned ? clearAll : clearUnpinned); });
}

std::int64_t ClipboardDatabase::highestIdGivenOut() {
  return guarded([&] {
    SqliteStatement select(*db_, highestGivenOut);
    return select.step() ? select.integer(0) : std::int64_t{0};
  });
}

std::optional<Data> ClipboardDatabase::thumbnailOf(const StoredRow& row) {
  if (row.thumbnail || row.kind != "Image") return row.thumbnail;
  try {
    const ClipboardPayload payload = ClipboardPayload::decode(row.payload);
    const auto image = payload.image();
    return image ? images_.thumbnail(*image, thumbnailPixels) : std::nullopt;
  } catch (const ClipboardPayload::CodingError&) {
    return std::nullopt;
  }
}

void ClipboardDatabase::insertCarried(const StoredRow& row, bool keepingId) {
  SqliteStatement insert(*db_, keepingId ? carryClip : carryClipAnew);
  int index = 1;
  if (keepingId) insert.bind(index++, row.id);
  insert.bindBlob(index++, sha256(row.payload));
  insert.bindBlob(index++, row.payload);
  insert.bindText(index++, row.title);
  insert.bindText(index++, row.kind);
  insert.bindText(index++, row.source);
  if (const std::optional<Data> thumbnail = thumbnailOf(row)) insert.bindBlob(index, *thumbnail);
  ++index;
  insert.bind(index++, row.pinned ? 1 : 0);
  insert.bind(index++, row.recency);
  if (insert.step()) throw SqliteError(0, "the insert returned a row");
}

void ClipboardDatabase::carry(const RowSource& next, std::int64_t highestId) {
  guarded([&] {
    for (bool carried = false; !carried;) {
      Transaction transaction(*db_);
      std::size_t rows = 0;
      std::size_t bytes = 0;
      while (rows < carriedRowsPerCommit && bytes < carriedBytesPerCommit) {
        const std::optional<StoredRow> row = next();
        if (!row) {
          carried = true;
          break;
        }
        insertCarried(*row, true);
        ++rows;
        bytes += row->payload.size() + (row->thumbnail ? row->thumbnail->size() : 0);
      }
      if (carried) {
        run(*db_, raiseSequence, {highestId});
        run(*db_, startSequence, {highestId});
      }
      transaction.commit();
    }
  });
}

void ClipboardDatabase::carryOlder(const RowSource& next, std::int64_t highestId) {
  guarded([&] {
    Transaction transaction(*db_);
    run(*db_, raiseSequence, {highestId});
    run(*db_, startSequence, {highestId});
    const std::int64_t firstNew = highestIdGivenOut() + 1;
    std::optional<std::int64_t> oldest;
    {
      SqliteStatement select(*db_, oldestRecency);
      if (select.step() && select.type(0) != SQLITE_NULL) oldest = select.integer(0);
    }
    while (const std::optional<StoredRow> row = next()) insertCarried(*row, false);
    // The added rows keep their order, just below the oldest row that was here.
    std::optional<std::int64_t> newest;
    {
      SqliteStatement select(*db_, newestRecencyFrom);
      select.bind(1, firstNew);
      if (select.step() && select.type(0) != SQLITE_NULL) newest = select.integer(0);
    }
    if (oldest && newest && *newest >= *oldest) {
      run(*db_, shiftRecencyFrom, {*oldest - 1 - *newest, firstNew});
    }
    transaction.commit();
  });
}

}  // namespace tarnwick
