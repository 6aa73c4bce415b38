/*
 * Wraps SQLite connections and prepared statements in owning objects that turn failed calls into
 * SqliteError. A statement is prepared, bound, stepped, and its columns read while the row is
 * current; it holds a reference to its connection, which must outlive it. Running SQL, preparing
 * and stepping are each watched by a ReadFailures, and a failed read outranks whatever result
 * SQLite gave. sqliteFileStart() works apart from this, looking at a file's first bytes without
 * opening it as a database.
 */
#include "services/clipboard/Sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "services/clipboard/SqliteFileSystem.h"

namespace tarnwick {

namespace {

// An empty text or blob still needs a pointer, or SQLite binds NULL instead.
const char emptyBytes[1] = {0};

}  // namespace

SqliteError::SqliteError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

namespace {

bool meansDamage(int code) {
  // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff is 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Watches one SQLite call for reads the disk failed. Whatever SQLite made of such a read, the
// call met an I/O error: a statement may even compile against the part of the schema that was
// read (with writable_schema a failed schema read is no error) and then find no table.
class ReadFailures {
 public:
  // Must be created before the watched call and asked on the same thread, because the count is
  // kept per thread.
  ReadFailures() : before_(sqliteFailedReads()) {}
  bool met() const { return sqliteFailedReads() != before_; }
  static SqliteError error() { return SqliteError(SQLITE_IOERR_READ, "the disk failed a read"); }

 private:
  std::uint64_t before_;
};

}  // namespace

bool SqliteError::meansDamagedFile() const { return meansDamage(code_); }

SqliteFileStart sqliteFileStart(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? SqliteFileStart::nothing : SqliteFileStart::unreadable;
  // The length is given because the header's sixteenth byte is a NUL, which a string_view made
  // from the bare literal would leave out.
  constexpr std::string_view magic("SQLite format 3\0", 16);
  char header[16];
  const ssize_t got = ::read(fd, header, sizeof header);
  ::close(fd);
  if (got < 0) return SqliteFileStart::unreadable;
  if (got == 0) return SqliteFileStart::nothing;
  // A file shorter than the header, say 10 bytes, is `other`, even if those bytes match.
  return got == static_cast<ssize_t>(sizeof header) &&
                 std::string_view(header, sizeof header) == magic
             ? SqliteFileStart::database
             : SqliteFileStart::other;
}

SqliteConnection::SqliteConnection(const std::string& path, Access access) {
  const int flags = access == Access::readOnly ? SQLITE_OPEN_READONLY
                                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int result = sqlite3_open_v2(path.c_str(), &db_, flags, sqliteFileSystem());
  if (result != SQLITE_OK || !db_) {
    // SQLite usually hands back a handle even when opening fails. Its message has to be copied
    // before the close, and the close has to happen here because the destructor does not run when
    // a constructor throws.
    const SqliteError error = db_ ? lastError(result) : SqliteError(result, sqlite3_errstr(result));
    sqlite3_close(db_);
    db_ = nullptr;
    throw error;
  }
}

// sqlite3_close refuses while statements are unfinalized, so every SqliteStatement must be
// destroyed before its connection.
SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

void SqliteConnection::setBusyTimeout(int milliseconds) {
  const int result = sqlite3_busy_timeout(db_, milliseconds);
  if (result != SQLITE_OK) throw lastError(result);
}

void SqliteConnection::execute(const std::string& sql) {
  const ReadFailures reads;
  // sqlite3_exec stops at the first statement that fails; those before it have already run, and
  // outside a transaction their changes stay.
  const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (reads.met()) throw ReadFailures::error();
  if (result != SQLITE_OK) throw lastError(result);
}

// sqlite3_errmsg describes the connection's latest call, so this must be called before any other
// call on it.
SqliteError SqliteConnection::lastError(int code) const {
  return SqliteError(code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql)
    : connection_(connection) {
  const ReadFailures reads;
  // The length is passed, so the text needs no NUL at its end. Only the first statement in it is
  // compiled; the rest is ignored.
  const int result = sqlite3_prepare_v2(connection.handle(), sql.data(),
                                        static_cast<int>(sql.size()), &statement_, nullptr);
  if (reads.met()) {
    // The destructor will not run after this throw, so a statement that did compile is finalized
    // here.
    sqlite3_finalize(statement_);
    throw ReadFailures::error();
  }
  check(result);
  // SQLite reports success but gives no statement for text that is empty or only a comment.
  if (!statement_) throw SqliteError(SQLITE_MISUSE, "empty statement");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::check(int result) const {
  if (result != SQLITE_OK) throw connection_.lastError(result);
}

// SQLite refuses a binding on a statement that has been stepped and not reset, so reset() comes
// before new values.
void SqliteStatement::bind(int index, std::int64_t value) {
  check(sqlite3_bind_int64(statement_, index, value));
}

void SqliteStatement::bindText(int index, std::string_view text) {
  const char* data = text.empty() ? emptyBytes : text.data();
  check(sqlite3_bind_text64(statement_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqliteStatement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
  const void* data = bytes.empty() ? static_cast<const void*>(emptyBytes) : bytes.data();
  check(sqlite3_bind_blob64(statement_, index, data, bytes.size(), SQLITE_TRANSIENT));
}

bool SqliteStatement::step() {
  const ReadFailures reads;
  const int result = sqlite3_step(statement_);
  // Comes before the row test, so a row that arrived along with a failed read is not handed out.
  if (reads.met()) throw ReadFailures::error();
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  throw connection_.lastError(result);
}

SqliteStatement::Outcome SqliteStatement::stepUnlessDamaged() {
  const ReadFailures reads;
  const int result = sqlite3_step(statement_);
  if (reads.met()) throw ReadFailures::error();
  if (result == SQLITE_ROW) return Outcome::row;
  if (result == SQLITE_DONE) return Outcome::done;
  // Reached only when no failed read was counted during this step, which keeps a disk error from
  // being reported as damage.
  if (meansDamage(result)) return Outcome::damaged;
  throw connection_.lastError(result);
}

void SqliteStatement::reset() {
  // The result repeats the last step's, which has already been reported.
  sqlite3_reset(statement_);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

std::string SqliteStatement::columnName(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  return name ? std::string(name) : std::string();
}

// Ask before text() or blob() on the same column: a conversion made by those leaves the reported
// type undefined.
int SqliteStatement::type(int column) const { return sqlite3_column_type(statement_, column); }

// SQLite gives 0 for NULL; type() tells the two apart.
std::int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const {
  // The text is fetched before its size because fetching may convert the value, and the size must
  // be that of the converted bytes. NULL comes back as an empty string.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::optional<Data> SqliteStatement::blob(int column) const {
  // SQLite returns a null pointer for an empty blob as well as for NULL, so the type is what
  // separates none from empty Data.
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  if (!data || size <= 0) return Data{};
  return Data(data, data + size);
}

}  // namespace tarnwick
