#include "services/clipboard/ClipboardDatabaseSalvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <string_view>
#include <utility>

#include "models/clipboard/ClipboardPayload.h"
#include "models/text/Graphemes.h"

namespace tarnwick {

namespace {

// By `rowid`, which is `id` in this program's table and stays a row's id in a file whose id
// column was renamed.
constexpr const char* idsUpward =
    "SELECT rowid FROM clips NOT INDEXED WHERE rowid>=? AND rowid<=? ORDER BY rowid";
constexpr const char* idsDownward =
    "SELECT rowid FROM clips NOT INDEXED WHERE rowid>=? AND rowid<=? ORDER BY rowid DESC";
constexpr const char* sequence = "SELECT seq FROM sqlite_sequence WHERE name='clips'";
// Every column, taken by name: a file of a newer form may have more, or its own order.
constexpr const char* selectRow = "SELECT * FROM clips NOT INDEXED WHERE rowid=?";
// The indexes hold every row's id, and read alone they never touch the table's pages: each is
// read from both ends, as far as it reads.
constexpr const char* indexWalks[] = {
    "SELECT rowid FROM clips INDEXED BY sqlite_autoindex_clips_1 ORDER BY digest",
    "SELECT rowid FROM clips INDEXED BY sqlite_autoindex_clips_1 ORDER BY digest DESC",
    "SELECT rowid FROM clips INDEXED BY clips_recency ORDER BY recency",
    "SELECT rowid FROM clips INDEXED BY clips_recency ORDER BY recency DESC",
};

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

// Steps through the rows, handing each to `row`; false when a damaged page stopped it. The
// statement is reset however it ends.
template <typename Row>
bool stepThrough(SqliteStatement& statement, Row row) {
  struct Reset {
    SqliteStatement& statement;
    ~Reset() { statement.reset(); }
  } reset{statement};
  SqliteStatement::Outcome outcome;
  while ((outcome = statement.stepUnlessDamaged()) == SqliteStatement::Outcome::row) {
    row(statement);
  }
  return outcome == SqliteStatement::Outcome::done;
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);  // SQLite's names ignore ASCII case
         });
}

ClipboardDatabaseSalvage::Columns columnsOf(const SqliteStatement& select) {
  ClipboardDatabaseSalvage::Columns columns;
  const std::pair<std::string_view, std::optional<int>*> named[] = {
      {"payload", &columns.payload}, {"title", &columns.title},
      {"kind", &columns.kind},       {"source", &columns.source},
      {"thumbnail", &columns.thumbnail}, {"pinned", &columns.pinned},
      {"recency", &columns.recency},
  };
  for (int column = 0; column < select.columnCount(); ++column) {
    const std::string name = select.columnName(column);
    for (const auto& [wanted, slot] : named) {
      if (!*slot && sameName(name, wanted)) *slot = column;
    }
  }
  return columns;
}

// Finds the table's ids in a range by walking it from both ends. Where damage stops both walks,
// the stretch between them is split in two and each half is searched the same way, breadth
// first, until every id of it has been tried or the seeks run out.
//
// A walk that stops at a damaged page has read every id before it; the id at which it stopped
// (the next in its direction) lies on the damaged page if it exists at all, so it is never
// searched again.
class TableWalk {
 public:
  // `stopIfAsked` is asked before each seek and after every idsPerQuestion ids read.
  TableWalk(SqliteStatement& upward, SqliteStatement& downward, std::vector<std::int64_t>& ids,
            std::function<void()> stopIfAsked)
      : upward_(upward), downward_(downward), ids_(ids), stopIfAsked_(std::move(stopIfAsked)) {}

  // The table's highest id, when the page that holds it reads.
  std::optional<std::int64_t> top() {
    seek();
    downward_.bind(1, kFirstId);
    downward_.bind(2, kLastId);
    std::optional<std::int64_t> found;
    if (downward_.stepUnlessDamaged() == SqliteStatement::Outcome::row) found = downward_.integer(0);
    downward_.reset();
    return found;
  }

  // When nothing tells how far the ids went: the highest id found by walking up from the first
  // and from points above it at doubling distances, each walk going on until damage stops it.
  std::int64_t highestReachable() {
    walk(upward_, kFirstId, kLastId, true);
    const std::int64_t from = highest();
    for (std::int64_t step = 1; step <= kLastId - from; step *= 2) {
      walk(upward_, from + step, kLastId, true);
      if (step > kLastId / 2) break;
    }
    return highest();
  }

  void search(std::int64_t lo, std::int64_t hi) {
    std::deque<std::pair<std::int64_t, std::int64_t>> stretches{{lo, hi}};
    while (!stretches.empty() && seeks_ < ClipboardDatabaseSalvage::seekBudget) {
      const auto [from, to] = stretches.front();
      stretches.pop_front();
      if (from > to) continue;
      const std::optional<std::int64_t> low = walk(upward_, from, to, true);
      if (!low || *low == to) continue;
      const std::optional<std::int64_t> high = walk(downward_, *low + 1, to, false);
      if (!high || *high - *low <= 1) continue;
      const std::int64_t middle = *low + (*high - *low) / 2;
      stretches.emplace_back(*low + 1, middle);
      stretches.emplace_back(middle + 1, *high - 1);
    }
  }

 private:
  void seek() {
    stopIfAsked_();
    ++seeks_;
  }

  std::int64_t highest() const {
    return ids_.empty() ? 0 : *std::max_element(ids_.begin(), ids_.end());
  }

  // The id at which damage stopped the walk, or none when it got through.
  std::optional<std::int64_t> walk(SqliteStatement& statement, std::int64_t lo, std::int64_t hi,
                                   bool up) {
    seek();
    statement.bind(1, lo);
    statement.bind(2, hi);
    std::optional<std::int64_t> last;
    std::int64_t read = 0;
    const bool through = stepThrough(statement, [&](SqliteStatement& row) {
      if (++read % ClipboardDatabaseSalvage::idsPerQuestion == 0) stopIfAsked_();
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
  std::function<void()> stopIfAsked_;
  std::int64_t seeks_ = 0;
};

}  // namespace

ClipboardDatabaseSalvage::ClipboardDatabaseSalvage(const std::filesystem::path& file,
                                                   StopQuestion stopped)
    : stopped_(std::move(stopped)) {
  // Anything else is never handed to SQLite, as when opening. A file that cannot be read now
  // may still hold every row.
  const SqliteFileStart start = sqliteFileStart(file);
  if (start == SqliteFileStart::unreadable) {
    throw SqliteError(SQLITE_IOERR_READ, "cannot read " + file.string());
  }
  if (start != SqliteFileStart::database) return;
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

void ClipboardDatabaseSalvage::stopIfAsked() const {
  if (stopped_ && stopped_()) {
    throw ClipboardDatabase::Failure(ClipboardDatabase::Failure::Kind::database,
                                     "stopped while reading a damaged history");
  }
}

void ClipboardDatabaseSalvage::findIds() {
  std::optional<std::int64_t> recorded;
  if (const auto select = prepared(*db_, sequence)) {
    stepThrough(*select, [&](SqliteStatement& row) { recorded = row.integer(0); });
  }
  // Ids the indexes hold: rows to try, and ids given out whether or not their rows still read.
  std::optional<std::int64_t> indexed;
  for (const char* sql : indexWalks) {
    stopIfAsked();
    if (const auto walk = prepared(*db_, sql)) {
      std::int64_t read = 0;
      stepThrough(*walk, [&](SqliteStatement& row) {
        if (++read % idsPerQuestion == 0) stopIfAsked();
        const std::int64_t id = row.integer(0);
        ids_.push_back(id);
        indexed = std::max(indexed.value_or(id), id);
      });
    }
  }

  const auto upward = prepared(*db_, idsUpward);
  const auto downward = prepared(*db_, idsDownward);
  if (upward && downward) {
    TableWalk table(*upward, *downward, ids_, [this] { stopIfAsked(); });
    // The table's own highest id bounds the search; when the page that holds it is damaged,
    // the sequence or the indexes say how far ids went.
    std::optional<std::int64_t> top = table.top();
    for (const std::optional<std::int64_t>& told : {recorded, indexed}) {
      if (told && *told > 0) top = std::max(top.value_or(*told), *told);
    }
    table.search(kFirstId, top ? *top : table.highestReachable());
  }

  std::sort(ids_.begin(), ids_.end());
  ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  highestId_ = std::max(recorded.value_or(0), ids_.empty() ? 0 : ids_.back());
}

std::optional<ClipboardDatabase::StoredRow> ClipboardDatabaseSalvage::next() {
  if (!db_) return std::nullopt;
  if (!selectRow_) {
    selectRow_ = prepared(*db_, selectRow);
    if (!selectRow_) return std::nullopt;
    columns_ = columnsOf(*selectRow_);
  }
  // Without its payload a row holds no copy.
  if (!columns_.payload) return std::nullopt;
  while (nextIndex_ < ids_.size()) {
    stopIfAsked();
    const std::int64_t id = ids_[nextIndex_++];
    selectRow_->bind(1, id);
    std::optional<ClipboardDatabase::StoredRow> row;
    stepThrough(*selectRow_, [&](SqliteStatement& found) { row = rowFrom(found, id); });
    if (row) return row;
  }
  return std::nullopt;
}

// The row as stored, or none when a value is not of the table's type: not a row of this table
// any more. A column the file lacks is made from the payload (title, kind) or takes its default
// (no source, no thumbnail, not pinned; the id's order for recency).
std::optional<ClipboardDatabase::StoredRow> ClipboardDatabaseSalvage::rowFrom(
    const SqliteStatement& found, std::int64_t id) const {
  const auto is = [&](const std::optional<int>& column, std::initializer_list<int> types) {
    if (!column) return true;
    const int type = found.type(*column);
    return std::find(types.begin(), types.end(), type) != types.end();
  };
  if (!is(columns_.payload, {SQLITE_BLOB}) || !is(columns_.title, {SQLITE_TEXT}) ||
      !is(columns_.kind, {SQLITE_TEXT}) || !is(columns_.source, {SQLITE_TEXT}) ||
      !is(columns_.thumbnail, {SQLITE_BLOB, SQLITE_NULL}) ||
      !is(columns_.pinned, {SQLITE_INTEGER}) || !is(columns_.recency, {SQLITE_INTEGER})) {
    return std::nullopt;
  }
  ClipboardDatabase::StoredRow row{.id = id,
                                   .payload = found.blob(*columns_.payload).value_or(Data{}),
                                   .title = columns_.title ? found.text(*columns_.title) : "",
                                   .kind = columns_.kind ? found.text(*columns_.kind) : "",
                                   .source = columns_.source ? found.text(*columns_.source) : "",
                                   .thumbnail = columns_.thumbnail
                                                    ? found.blob(*columns_.thumbnail)
                                                    : std::nullopt,
                                   .pinned = columns_.pinned && found.integer(*columns_.pinned) != 0,
                                   .recency = columns_.recency ? found.integer(*columns_.recency)
                                                               : id};
  if (!columns_.title || !columns_.kind) {
    try {
      const ClipboardPayload payload = ClipboardPayload::decode(row.payload);
      if (!columns_.title) {
        row.title = std::string(
            Graphemes::prefix(payload.title(), ClipboardDatabase::titleCharacters));
      }
      if (!columns_.kind) row.kind = std::string(payload.kind());
    } catch (const ClipboardPayload::CodingError&) {
      return std::nullopt;  // nothing to name it by
    }
  }
  return row;
}

}  // namespace tarnwick
