#include "services/clipboard/ClipboardDatabaseSalvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string_view>

namespace tarnwick {

namespace {

constexpr const char* idsUpward =
    "SELECT id FROM clips NOT INDEXED WHERE id>=? AND id<=? ORDER BY id";
constexpr const char* idsDownward =
    "SELECT id FROM clips NOT INDEXED WHERE id>=? AND id<=? ORDER BY id DESC";
constexpr const char* sequence = "SELECT seq FROM sqlite_sequence WHERE name='clips'";
constexpr const char* selectRow =
    "SELECT payload,title,kind,source,thumbnail,pinned,recency FROM clips NOT INDEXED WHERE id=?";

constexpr std::int64_t kFirstId = 1;  // AUTOINCREMENT starts there
constexpr std::int64_t kLastId = std::numeric_limits<std::int64_t>::max();

// The statement, or none when damage or a table of another shape keeps it from preparing.
std::unique_ptr<SqliteStatement> prepared(SqliteConnection& db, std::string_view sql) {
  try {
    return std::make_unique<SqliteStatement>(db, sql);
  } catch (const SqliteError& error) {
    if (error.meansDamagedFile() || (error.code() & 0xff) == SQLITE_ERROR) return nullptr;
    throw;
  }
}

// Steps through the rows, handing each to `row`; false when a damaged page stopped it.
template <typename Row>
bool stepThrough(SqliteStatement& statement, Row row) {
  SqliteStatement::Outcome outcome;
  try {
    while ((outcome = statement.stepUnlessDamaged()) == SqliteStatement::Outcome::row) {
      row(statement);
    }
  } catch (const SqliteError&) {
    statement.reset();
    throw;
  }
  statement.reset();
  return outcome == SqliteStatement::Outcome::done;
}

// Finds the table's ids in a range by walking it from both ends. Where damage stops both walks,
// the stretch between them is split in two and each half is searched the same way, until every
// id of it has been tried or the seeks run out.
//
// A walk that stops at a damaged page has read every id before it; the id at which it stopped
// (the next in its direction) lies on the damaged page if it exists at all, so it is never
// searched again.
class TableWalk {
 public:
  TableWalk(SqliteStatement& upward, SqliteStatement& downward, std::vector<std::int64_t>& ids)
      : upward_(upward), downward_(downward), ids_(ids) {}

  void search(std::int64_t lo, std::int64_t hi) {
    if (lo > hi || seeks_ >= ClipboardDatabaseSalvage::seekBudget) return;
    const std::optional<std::int64_t> low = walk(upward_, lo, hi, true);
    if (!low || *low == hi) return;
    const std::optional<std::int64_t> high = walk(downward_, *low + 1, hi, false);
    if (!high || *high - *low <= 1) return;
    const std::int64_t middle = *low + (*high - *low) / 2;
    search(*low + 1, middle);
    search(middle + 1, *high - 1);
  }

 private:
  // The id at which damage stopped the walk, or none when it got through.
  std::optional<std::int64_t> walk(SqliteStatement& statement, std::int64_t lo, std::int64_t hi,
                                   bool up) {
    ++seeks_;
    statement.bind(1, lo);
    statement.bind(2, hi);
    std::optional<std::int64_t> last;
    const bool through = stepThrough(statement, [&](SqliteStatement& row) {
      last = row.integer(0);
      ids_.push_back(*last);
    });
    if (through) return std::nullopt;
    // Damage met after the range's last id, on the way to the end, stopped nothing.
    if (last && *last == (up ? hi : lo)) return std::nullopt;
    if (up) return last ? *last + 1 : lo;
    return last ? *last - 1 : hi;
  }

  SqliteStatement& upward_;
  SqliteStatement& downward_;
  std::vector<std::int64_t>& ids_;
  std::int64_t seeks_ = 0;
};

}  // namespace

ClipboardDatabaseSalvage::ClipboardDatabaseSalvage(const std::filesystem::path& file) {
  // Anything else is never handed to SQLite, as when opening.
  if (sqliteFileStart(file) != SqliteFileStart::database) return;
  db_ = std::make_unique<SqliteConnection>(file.string(), SqliteConnection::Access::readOnly);
  db_->setBusyTimeout(2000);
  // Lets SQLite read the pages a cut-short file still has, rather than refuse the whole file
  // for its header's page count; on a read-only connection it allows no writing.
  db_->execute("PRAGMA writable_schema=ON");
  // One read transaction for the whole salvage: the file is locked and checked once, not at
  // every one of the many seeks that fail.
  db_->execute("BEGIN");
  findIds();
}

ClipboardDatabaseSalvage::~ClipboardDatabaseSalvage() = default;

void ClipboardDatabaseSalvage::findIds() {
  std::optional<std::int64_t> recorded;
  if (const auto select = prepared(*db_, sequence)) {
    stepThrough(*select, [&](SqliteStatement& row) { recorded = row.integer(0); });
  }
  const auto upward = prepared(*db_, idsUpward);
  const auto downward = prepared(*db_, idsDownward);
  if (upward && downward) {
    // The table's own highest id bounds the search; when the page that holds it is damaged,
    // the sequence says how far ids went.
    std::optional<std::int64_t> top;
    downward->bind(1, kFirstId);
    downward->bind(2, kLastId);
    const SqliteStatement::Outcome first = downward->stepUnlessDamaged();
    if (first == SqliteStatement::Outcome::row) top = downward->integer(0);
    downward->reset();
    const std::int64_t hi = top ? *top : recorded && *recorded > 0 ? *recorded : kLastId;
    TableWalk(*upward, *downward, ids_).search(kFirstId, hi);
  }

  std::sort(ids_.begin(), ids_.end());
  ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  highestId_ = std::max(recorded.value_or(0), ids_.empty() ? 0 : ids_.back());
}

std::optional<ClipboardDatabase::StoredRow> ClipboardDatabaseSalvage::next() {
  if (!db_) return std::nullopt;
  const auto select = prepared(*db_, selectRow);
  if (!select) return std::nullopt;
  while (nextIndex_ < ids_.size()) {
    const std::int64_t id = ids_[nextIndex_++];
    select->bind(1, id);
    std::optional<ClipboardDatabase::StoredRow> row;
    stepThrough(*select, [&](SqliteStatement& found) {
      const auto type = [&](int column) { return found.type(column); };
      if (type(0) != SQLITE_BLOB || type(1) != SQLITE_TEXT || type(2) != SQLITE_TEXT ||
          type(3) != SQLITE_TEXT || (type(4) != SQLITE_BLOB && type(4) != SQLITE_NULL) ||
          type(5) != SQLITE_INTEGER || type(6) != SQLITE_INTEGER) {
        return;  // not a row of this table any more
      }
      row = ClipboardDatabase::StoredRow{.id = id,
                                         .payload = found.blob(0).value_or(Data{}),
                                         .title = found.text(1),
                                         .kind = found.text(2),
                                         .source = found.text(3),
                                         .thumbnail = found.blob(4),
                                         .pinned = found.integer(5) != 0,
                                         .recency = found.integer(6)};
    });
    if (row) return row;
  }
  return std::nullopt;
}

}  // namespace tarnwick
