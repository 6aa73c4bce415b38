#pragma once

#include <cstdint>
#include <filesystem>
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
// ids come from the table walked upward and downward and from seeks past each damaged stretch.
// Each row is then read on its own, and one that does not read whole, or whose values are not of
// the table's types, is left out.
class ClipboardDatabaseSalvage {
 public:
  // Seeks into damaged stretches of the table stop after this many, so that a file whose every
  // page is damaged takes a bounded time.
  static constexpr std::int64_t seekBudget = std::int64_t{1} << 22;

  // Finds the ids of the rows that can still be reached. A file that is no SQLite database, or
  // whose `clips` table cannot be read at all, gives none. Throws SqliteError when SQLite fails
  // for another reason than damage (busy, I/O, memory): what it could read is then unknown.
  explicit ClipboardDatabaseSalvage(const std::filesystem::path& file);
  ~ClipboardDatabaseSalvage();
  ClipboardDatabaseSalvage(const ClipboardDatabaseSalvage&) = delete;
  ClipboardDatabaseSalvage& operator=(const ClipboardDatabaseSalvage&) = delete;

  // The ids found, ascending; the rows of some may still not read whole.
  const std::vector<std::int64_t>& ids() const { return ids_; }
  // The highest id the file gave out, as far as it tells (its sequence, the ids found).
  std::int64_t highestId() const { return highestId_; }
  // The next row, in id order, that reads whole and has the table's types; none after the last.
  // Throws SqliteError as the constructor does.
  std::optional<ClipboardDatabase::StoredRow> next();

 private:
  void findIds();

  std::unique_ptr<SqliteConnection> db_;
  std::vector<std::int64_t> ids_;
  std::int64_t highestId_ = 0;
  std::size_t nextIndex_ = 0;
};

}  // namespace tarnwick
