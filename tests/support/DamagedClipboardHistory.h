#pragma once

// Clipboard history files for the tests of damage: a real history of several hundred entries,
// the pages SQLite keeps it on, ways to damage them, and what SQLite can still read afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "models/clipboard/ClipboardPayload.h"
#include "platform/Pasteboard.h"
#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/Sqlite.h"
#include "support/FakeImages.h"

namespace tarnwick::test_support {

// The file's bytes. Not Bytes.h's fileBytes: this header is used beside ProgramProcess.h, whose
// fileBytes gives text.
inline Data bytesOfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One listed entry with the recency that orders it.
struct HistoryRow {
  std::int64_t id = 0;
  std::string title;
  bool pinned = false;
  std::int64_t recency = 0;
  friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

inline void PrintTo(const HistoryRow& row, std::ostream* out) {
  *out << "#" << row.id << (row.pinned ? " pinned " : " ") << row.title.substr(0, 24);
}

// Pinned first, each group most recent first: the history's order.
inline void sortAsListed(std::vector<HistoryRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const HistoryRow& a, const HistoryRow& b) {
    return a.pinned != b.pinned ? a.pinned : a.recency > b.recency;
  });
}

// A history of 400 entries as long use leaves it: ids with gaps where entries were deleted,
// every tenth an image whose payload runs over several pages, every seventeenth pinned. It is
// kept on SQLite's smallest pages (512 bytes), so that a few hundred entries make the table and
// its digest index three levels deep and an interior page below the root holds only a part.
class ReferenceHistory {
 public:
  static constexpr int entries = 400;
  static constexpr int pageSize = 512;

  // Writes the history file with the real database: the table as it makes it, then every row;
  // `count` entries, for tests that want fewer, with images of some `imageBytes` for tests that
  // want larger rows.
  explicit ReferenceHistory(const std::filesystem::path& file, int count = entries,
                            std::size_t imageBytes = 2400)
      : file_(file), imageBytes_(imageBytes) {
    std::filesystem::create_directories(file.parent_path());
    { ClipboardDatabase made(file, images_); }
    {
      SqliteConnection connection(file.string());
      connection.execute("PRAGMA page_size=" + std::to_string(pageSize));
      connection.execute("VACUUM");
    }
    ClipboardDatabase database(file, images_);
    int n = 0;
    database.carry(
        [&]() -> std::optional<ClipboardDatabase::StoredRow> {
          if (n == count) return std::nullopt;
          const ClipboardDatabase::StoredRow row = make(n++);
          rows_.push_back({row.id, row.title, row.pinned, row.recency});
          return row;
        },
        highestIdFor(count));
    sortAsListed(rows_);
  }

  // The entries as listed, and the highest id the file gave out (two deleted above the last).
  const std::vector<HistoryRow>& rows() const { return rows_; }
  static constexpr std::int64_t highestId = 3 * (entries - 1) + 1 + 2;
  static constexpr std::int64_t highestIdFor(int count) { return 3 * (count - 1) + 1 + 2; }

  static bool isImage(std::int64_t id) { return (id - 1) / 3 % 10 == 3; }

 private:
  ClipboardDatabase::StoredRow make(int n) const {
    const bool image = n % 10 == 3;
    ClipboardPayload payload;
    if (image) {
      Data png(imageBytes_ + n, static_cast<std::uint8_t>(n));
      payload.items = {{{std::string(PasteboardType::png), png}}};
    } else {
      std::string text = "Copy " + std::to_string(n) + ":";
      for (int word = 0; word < 10 + n % 30; ++word) text += " word" + std::to_string(word);
      payload.items = {{{std::string(PasteboardType::string), Data(text.begin(), text.end())}}};
    }
    const auto picture = payload.image();
    return {.id = 1 + 3 * n,
            .payload = payload.encode(),
            .title = payload.title(),
            .kind = std::string(payload.kind()),
            .source = n % 2 ? "com.example.Notes" : "com.example.Mail",
            .thumbnail = picture ? std::optional(FakeImages::made(*picture)) : std::nullopt,
            .pinned = n % 17 == 5,
            .recency = n + 1};
  }

  std::filesystem::path file_;
  std::size_t imageBytes_;
  FakeImages images_;
  std::vector<HistoryRow> rows_;
};

// --- Pages ---

// The pages of a table or index of one kind ("internal", "leaf", "overflow"), in tree order.
inline std::vector<std::int64_t> pagesOf(const std::filesystem::path& file, std::string_view name,
                                         std::string_view type) {
  SqliteConnection connection(file.string(), SqliteConnection::Access::readOnly);
  SqliteStatement select(connection,
                         "SELECT pageno FROM dbstat WHERE name=? AND pagetype=? ORDER BY path");
  select.bindText(1, name);
  select.bindText(2, type);
  std::vector<std::int64_t> pages;
  while (select.step()) pages.push_back(select.integer(0));
  return pages;
}

inline std::int64_t rootPageOf(const std::filesystem::path& file, std::string_view name) {
  SqliteConnection connection(file.string(), SqliteConnection::Access::readOnly);
  SqliteStatement select(connection, "SELECT rootpage FROM sqlite_schema WHERE name=?");
  select.bindText(1, name);
  EXPECT_TRUE(select.step()) << name;
  return select.integer(0);
}

inline void overwrite(const std::filesystem::path& file, std::int64_t offset, const Data& bytes) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(offset);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

// Raises the file change counter in the header, as any other writer does, so that a connection
// that has the file open reads the pages afresh instead of from its cache.
inline void bumpChangeCounter(const std::filesystem::path& file) {
  const Data header = bytesOfFile(file);
  ASSERT_GE(header.size(), 28u);
  Data counter(header.begin() + 24, header.begin() + 28);
  for (int i = 3; i >= 0 && ++counter[i] == 0; --i) {
  }
  overwrite(file, 24, counter);
}

// Fills a page with zeros, as a failed write or a bad sector leaves it.
inline void zeroPage(const std::filesystem::path& file, std::int64_t page,
                     int pageSize = ReferenceHistory::pageSize) {
  overwrite(file, (page - 1) * pageSize, Data(pageSize, 0));
  bumpChangeCounter(file);
}

// A transaction that deletes a stretch of entries in the middle (ids `from` to `to`), stopped
// after its changes have reached the file: the file and its journal as a crash leaves them. The
// damage to the journal is up to the test.
inline void leaveHotJournal(const std::filesystem::path& file, const std::filesystem::path& side,
                            std::int64_t from = 400, std::int64_t to = 800) {
  namespace fs = std::filesystem;
  fs::copy_file(file, side, fs::copy_options::overwrite_existing);
  SqliteConnection connection(side.string());
  connection.execute("PRAGMA cache_size=5");  // changes spill to the file at once
  connection.execute("BEGIN IMMEDIATE");
  SqliteStatement remove(connection, "DELETE FROM clips WHERE id BETWEEN ? AND ?");
  remove.bind(1, from);
  remove.bind(2, to);
  remove.step();
  fs::copy_file(side, file, fs::copy_options::overwrite_existing);
  fs::copy_file(side.string() + "-journal", file.string() + "-journal",
                fs::copy_options::overwrite_existing);
  connection.execute("ROLLBACK");
}

// The file (and its journal) as SQLite leaves them once it has opened and read the file: a hot
// journal rolled back as far as it reads, and removed. Worked out on copies at `side`.
struct SettledFiles {
  Data file;
  std::optional<Data> journal;
};
inline SettledFiles settled(const std::filesystem::path& file, const std::filesystem::path& side) {
  namespace fs = std::filesystem;
  const fs::path journal = file.string() + "-journal";
  const fs::path sideJournal = side.string() + "-journal";
  fs::copy_file(file, side, fs::copy_options::overwrite_existing);
  if (fs::exists(journal))
    fs::copy_file(journal, sideJournal, fs::copy_options::overwrite_existing);
  try {
    SqliteConnection connection(side.string());
    SqliteStatement read(connection, "SELECT count(*) FROM sqlite_schema");
    read.step();
  } catch (const SqliteError&) {
  }
  SettledFiles files{bytesOfFile(side), std::nullopt};
  if (fs::exists(sideJournal)) files.journal = bytesOfFile(sideJournal);
  fs::remove(side);
  fs::remove(sideJournal);
  return files;
}

// --- What SQLite can still read ---

// Reads the file the way SQLite reads it for anyone: a copy is opened read-only, cut-short files
// included (writable_schema), and each of the ids is looked up on its own. The ids whose row
// reads whole.
inline std::set<std::int64_t> readableIds(const std::filesystem::path& file,
                                          const std::vector<HistoryRow>& rows,
                                          const std::filesystem::path& side) {
  std::filesystem::copy_file(file, side, std::filesystem::copy_options::overwrite_existing);
  std::set<std::int64_t> readable;
  SqliteConnection connection(side.string(), SqliteConnection::Access::readOnly);
  connection.execute("PRAGMA writable_schema=ON");
  for (const HistoryRow& row : rows) {
    try {
      SqliteStatement select(
          connection,
          "SELECT payload,title,kind,source,thumbnail,pinned,recency FROM clips WHERE id=?");
      select.bind(1, row.id);
      if (select.step()) readable.insert(row.id);
    } catch (const SqliteError&) {
    }
  }
  std::filesystem::remove(side);
  return readable;
}

// The rows whose ids readableIds finds, with the title, pin and recency SQLite reads for them (a
// row whose overflow pages were zeroed may read with other values than it was written with), in
// the history's order.
inline std::vector<HistoryRow> readableRows(const std::filesystem::path& file,
                                            const std::vector<HistoryRow>& rows,
                                            const std::filesystem::path& side) {
  const std::set<std::int64_t> ids = readableIds(file, rows, side);
  std::filesystem::copy_file(file, side, std::filesystem::copy_options::overwrite_existing);
  std::vector<HistoryRow> read;
  {
    SqliteConnection connection(side.string(), SqliteConnection::Access::readOnly);
    connection.execute("PRAGMA writable_schema=ON");
    for (const std::int64_t id : ids) {
      SqliteStatement select(connection, "SELECT title,pinned,recency FROM clips WHERE id=?");
      select.bind(1, id);
      if (select.step()) read.push_back({id, select.text(0), select.integer(1) != 0, select.integer(2)});
    }
  }
  std::filesystem::remove(side);
  sortAsListed(read);
  return read;
}

// The highest id the file's sequence says it gave out, when SQLite can read that.
inline std::optional<std::int64_t> recordedSequence(const std::filesystem::path& file,
                                                    const std::filesystem::path& side) {
  std::filesystem::copy_file(file, side, std::filesystem::copy_options::overwrite_existing);
  std::optional<std::int64_t> value;
  try {
    SqliteConnection connection(side.string(), SqliteConnection::Access::readOnly);
    connection.execute("PRAGMA writable_schema=ON");
    SqliteStatement select(connection, "SELECT seq FROM sqlite_sequence WHERE name='clips'");
    if (select.step()) value = select.integer(0);
  } catch (const SqliteError&) {
  }
  std::filesystem::remove(side);
  return value;
}

inline std::vector<HistoryRow> only(const std::vector<HistoryRow>& rows,
                                    const std::set<std::int64_t>& ids) {
  std::vector<HistoryRow> kept;
  for (const HistoryRow& row : rows) {
    if (ids.count(row.id)) kept.push_back(row);
  }
  return kept;
}

// The files in the history's folder other than the history itself, sorted.
inline std::vector<std::filesystem::path> otherFiles(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    if (entry.path() != file) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The notice the history gives when it starts over, naming the kept file.
inline std::string startedOverNotice(const std::string& keptName) {
  return "Saved copies on this Mac couldn\u2019t be read, so clipboard history started over. The "
         "old file was kept as \u201c" +
         keptName + "\u201d.";
}

// The kept file's name: the history's, dated.
inline bool namedAsKept(const std::filesystem::path& kept, const std::filesystem::path& file) {
  const std::string name = kept.filename().string();
  const std::string prefix = file.stem().string() + " (unreadable ";
  const std::string suffix = ")" + file.extension().string();
  // "2025-01-31 10.22.33"
  return name.size() == prefix.size() + 19 + suffix.size() && name.starts_with(prefix) &&
         name.ends_with(suffix) && name[prefix.size() + 4] == '-' &&
         name[prefix.size() + 10] == ' ' && name[prefix.size() + 13] == '.';
}

}  // namespace tarnwick::test_support
