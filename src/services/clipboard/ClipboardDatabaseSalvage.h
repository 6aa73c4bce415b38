#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/Sqlite.h"

namespace tarnwick {

// What SQLite still returns of a damaged history file, read row by row so that a new history can
// start with it. The file is opened read-only: nothing here changes it.
//
// A damaged page stops a walk through the table, but rows beyond it may still be reached: the
// ids come from the table walked upward and downward, from seeks past each damaged stretch, and
// from the table's indexes, which hold every row's id without the table's pages. Each row is then
// read on its own, its columns by name, so that a file of a newer form still gives its rows; one
// that does not read whole, has no payload, or whose values are not of the table's types, is
// left out.
//
// The work is bounded: at most `seekBudget` seeks into the table, and `stopped` is asked before
// each seek, after every `idsPerQuestion` ids a walk reads, and before each row; when it answers
// true, ClipboardDatabase::Failure is thrown.
class ClipboardDatabaseSalvage {
 public:
  // About a tenth of a second of seeks into damaged stretches; spent breadth first, so that every
  // stretch is searched as finely as the others.
  static constexpr std::int64_t seekBudget = std::int64_t{1} << 16;
  // A walk through the table or an index reads ids of a whole table, which may be large: it asks
  // the stop question again after this many.
  static constexpr std::int64_t idsPerQuestion = 64;

  // Whether the owner has gone, so that the work is to end at once.
  using StopQuestion = std::function<bool()>;

  // Finds the ids of the rows that can still be reached. A file that is no SQLite database, or
  // whose `clips` table cannot be read at all, gives none. Throws SqliteError when the file
  // cannot be read now or SQLite fails for another reason than damage (busy, a disk's read error,
  // memory): what it could read is then unknown.
  explicit ClipboardDatabaseSalvage(const std::filesystem::path& file, StopQuestion stopped = {});
  ~ClipboardDatabaseSalvage();
  ClipboardDatabaseSalvage(const ClipboardDatabaseSalvage&) = delete;
  ClipboardDatabaseSalvage& operator=(const ClipboardDatabaseSalvage&) = delete;

  // The ids found, ascending; the rows of some may still not read whole.
  const std::vector<std::int64_t>& ids() const { return ids_; }
  // The highest id the file gave out, as far as it tells (its sequence, the ids found in the
  // table and its indexes).
  std::int64_t highestId() const { return highestId_; }
  // The next row, in id order, that reads whole and has the table's types; none after the last.
  // Throws SqliteError as the constructor does.
  std::optional<ClipboardDatabase::StoredRow> next();

  // Where a row's values are among the file's columns; none for a column the file lacks.
  struct Columns {
    std::optional<int> payload, title, kind, source, thumbnail, pinned, recency;
  };

 private:
  void findIds();
  void stopIfAsked() const;
  std::optional<ClipboardDatabase::StoredRow> rowFrom(const SqliteStatement& found,
                                                      std::int64_t id) const;

  StopQuestion stopped_;
  std::unique_ptr<SqliteConnection> db_;
  std::unique_ptr<SqliteStatement> selectRow_;  // after db_: finalized first
  Columns columns_;
  std::vector<std::int64_t> ids_;
  std::int64_t highestId_ = 0;
  std::size_t nextIndex_ = 0;
};

}  // namespace tarnwick
