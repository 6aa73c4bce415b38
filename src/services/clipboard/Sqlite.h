#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Data.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tarnwick {

// A failed SQLite call, with SQLite's result code and message.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message);
  int code() const { return code_; }
  // SQLite found the file damaged, or no database at all (any extended code of SQLITE_CORRUPT or
  // SQLITE_NOTADB): trying again will not help.
  bool meansDamagedFile() const;

 private:
  int code_;
};

// How a file begins: with nothing (missing or empty), with the header every SQLite database begins
// with, or with anything else; or it could not be opened or read here (rights, a disk's read
// error), so that how it begins is unknown.
enum class SqliteFileStart { nothing, database, other, unreadable };
SqliteFileStart sqliteFileStart(const std::filesystem::path& file);

// One open connection; closed when destroyed. Its files are read through sqliteFileSystem(), and
// a call here during which the disk failed a read throws SqliteError SQLITE_IOERR_READ, whatever
// SQLite answered: a read error is never taken for damage.
class SqliteConnection {
 public:
  enum class Access {
    readWrite,  // creates the file when missing
    readOnly,  // writes nothing to the file, not even a journal's rollback (SQLite refuses instead)
  };

  // Opens the file. Throws SqliteError, leaving nothing open.
  explicit SqliteConnection(const std::string& path, Access access = Access::readWrite);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void setBusyTimeout(int milliseconds);
  // Runs statements that take no parameters and return no rows.
  void execute(const std::string& sql);
  // The result code and message of the connection's last failed call, as an error to throw.
  SqliteError lastError(int code) const;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement; finalized when destroyed. Values are bound by 1-based index; texts
// and blobs are copied with their exact byte length, so texts may hold NUL characters.
class SqliteStatement {
 public:
  SqliteStatement(SqliteConnection& connection, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  void bind(int index, std::int64_t value);
  void bindText(int index, std::string_view text);
  void bindBlob(int index, std::span<const std::uint8_t> bytes);

  // True when a row came back, false when the statement is done; throws on anything else.
  bool step();
  // As step(), but damage to the file (SqliteError::meansDamagedFile) is an outcome, not thrown:
  // reading a damaged file meets it at every turn.
  enum class Outcome { row, done, damaged };
  Outcome stepUnlessDamaged();
  // Makes the statement ready to run again from its first row, keeping the bound values.
  void reset();

  // The statement's result columns, by 0-based index: how many, and their names.
  int columnCount() const;
  std::string columnName(int column) const;

  // The storage class of a column of the current row: SQLITE_INTEGER, SQLITE_TEXT, ...
  int type(int column) const;
  // Columns of the current row, by 0-based index.
  std::int64_t integer(int column) const;
  std::string text(int column) const;
  std::optional<Data> blob(int column) const;  // none for NULL

 private:
  void check(int result) const;

  SqliteConnection& connection_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace tarnwick
