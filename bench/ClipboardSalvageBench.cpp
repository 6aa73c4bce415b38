// Reading what SQLite still returns of a damaged clipboard history (ClipboardDatabaseSalvage): the
// search for ids and the rows, on a history of 400 entries kept on SQLite's smallest pages
// (512 bytes, as the damage tests keep it), with chosen pages zeroed. Targets: every damage read
// within a bounded time (the last case spends the whole budget of seeks), and the stop question
// asked often enough that a program quitting meanwhile waits under 100 ms: `max_gap_us` is the
// longest time between two questions, opening the file included.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/ClipboardDatabaseSalvage.h"
#include "services/clipboard/Sqlite.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 400;
constexpr int kPageSize = 512;

class NoThumbnails final : public Images {
 public:
  std::optional<Data> thumbnail(std::span<const std::uint8_t>, int) override { return Data(64, 1); }
};

std::int64_t rootPage(const fs::path& file, const char* name) {
  SqliteConnection connection(file.string(), SqliteConnection::Access::readOnly);
  SqliteStatement select(connection, "SELECT rootpage FROM sqlite_schema WHERE name=?");
  select.bindText(1, name);
  return select.step() ? select.integer(0) : 0;
}

std::int64_t lastLeaf(const fs::path& file) {
  SqliteConnection connection(file.string(), SqliteConnection::Access::readOnly);
  SqliteStatement select(connection,
                         "SELECT pageno FROM dbstat WHERE name='clips' AND pagetype='leaf' "
                         "ORDER BY path DESC LIMIT 1");
  return select.step() ? select.integer(0) : 0;
}

void zeroPage(const fs::path& file, std::int64_t page) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp((page - 1) * kPageSize);
  const std::string zeros(kPageSize, '\0');
  out.write(zeros.data(), kPageSize);
}

// A history of 400 entries with ids 1, 4, 7... (gaps where copies were deleted), every tenth an
// image over several pages, on 512-byte pages; damaged as `damage` says.
struct DamagedHistory {
  explicit DamagedHistory(int damage) {
    std::string pattern = (fs::temp_directory_path() / "clipboard-salvage-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    folder = pattern;
    file = folder / "history.sqlite";
    NoThumbnails images;
    { ClipboardDatabase made(file, images); }
    {
      SqliteConnection connection(file.string());
      connection.execute("PRAGMA page_size=" + std::to_string(kPageSize));
      connection.execute("VACUUM");
    }
    int n = 0;
    ClipboardDatabase(file, images).carry(
        [&]() -> std::optional<ClipboardDatabase::StoredRow> {
          if (n == kEntries) return std::nullopt;
          const bool image = n % 10 == 3;
          const std::string text = "Copy " + std::to_string(n) + ": the quarterly report's numbers";
          ClipboardPayload payload;
          payload.items = {{{image ? "public.png" : "public.utf8-plain-text",
                             image ? Data(2400 + n, static_cast<std::uint8_t>(n))
                                   : Data(text.begin(), text.end())}}};
          ClipboardDatabase::StoredRow row{.id = 1 + 3 * n,
                                           .payload = payload.encode(),
                                           .title = image ? "Image" : text,
                                           .kind = image ? "Image" : "Text",
                                           .source = "com.example.Notes",
                                           .pinned = n % 17 == 5,
                                           .recency = n + 1};
          ++n;
          return row;
        },
        damage == 3 ? 1'000'000 : 3 * kEntries + 1);
    std::vector<std::int64_t> pages;
    if (damage >= 1) pages = {rootPage(file, "clips"), rootPage(file, "sqlite_sequence")};
    if (damage >= 2) {
      pages.push_back(rootPage(file, "sqlite_autoindex_clips_1"));
      pages.push_back(rootPage(file, "clips_recency"));
    }
    if (damage == 0) pages = {lastLeaf(file), rootPage(file, "sqlite_sequence")};
    if (damage == 3) pages = {rootPage(file, "clips")};
    for (const std::int64_t page : pages) zeroPage(file, page);
  }
  ~DamagedHistory() { fs::remove_all(folder); }

  fs::path folder;
  fs::path file;
};

const char* kDamages[] = {
    "the last leaf and the sequence",
    "the table's root and the sequence",
    "the table's root, the sequence and the indexes' roots",
    "the table's root, with ids given out up to a million: every seek fails",
};

void BM_SalvageDamagedHistory(benchmark::State& state) {
  const int damage = static_cast<int>(state.range(0));
  const DamagedHistory history(damage);
  std::vector<double> gaps;
  std::size_t rows = 0;
  std::size_t questions = 0;
  for (auto _ : state) {
    Clock::time_point last = Clock::now();
    double longest = 0;
    ClipboardDatabaseSalvage salvage(history.file, [&] {
      const Clock::time_point now = Clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::micro>(now - last).count());
      last = now;
      ++questions;
      return false;
    });
    rows = 0;
    while (salvage.next()) ++rows;
    gaps.push_back(longest);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["questions"] =
      static_cast<double>(questions) / static_cast<double>(state.iterations());
  state.counters["max_gap_us"] = *std::max_element(gaps.begin(), gaps.end());
  state.SetLabel(kDamages[damage]);
}
BENCHMARK(BM_SalvageDamagedHistory)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
