#pragma once

#include <cstdint>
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

 private:
  int code_;
};

// One open connection; closed when destroyed.
class SqliteConnection {
 public:
  // Opens the file read-write, creating it when missing. Throws SqliteError, leaving nothing open.
  explicit SqliteConnection(const std::string& path);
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
