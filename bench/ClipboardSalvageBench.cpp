// Reading what SQLite still returns of a damaged clipboard history (ClipboardDatabaseSalvage): the
// search for ids and the rows, on a history of 400 entries kept on SQLite's smallest pages
// (512 bytes, as the damage tests keep it), with chosen pages zeroed; and the whole start-over
// that carries them into a new file. Targets: every damage read within a bounded time (the last
// case spends the whole budget of seeks), and the stop question asked between small steps, so
// that a program quitting meanwhile waits for one step only: `max_gap_us` and `max_gap_ms` are
// the longest time between two questions, opening the file included. A step of the start-over
// may hold a commit, whose syncs take as long as the disk makes them.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/ClipboardDatabaseRecovery.h"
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
// image of `imageBytes` over several pages, on 512-byte pages; damaged as `damage` says.
struct DamagedHistory {
  explicit DamagedHistory(int damage, std::size_t imageBytes = 2400) {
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
                             image ? Data(imageBytes + n, static_cast<std::uint8_t>(n))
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

// The whole start-over (ClipboardDatabaseRecovery::startOver) of the history with its last leaf
// and sequence zeroed: the new file made beside it, every row carried into it and committed, the
// damaged file set aside and the new one moved in, in the folder TMPDIR chooses. A quit waits for
// the step in progress: `max_gap_ms` is the longest time between two stop questions, or from the
// last one to the end.
void BM_StartOverDamagedHistory(benchmark::State& state) {
  const std::size_t imageBytes = static_cast<std::size_t>(state.range(0));
  const DamagedHistory history(0, imageBytes);
  const fs::path damaged = history.folder / "damaged.sqlite";
  fs::copy_file(history.file, damaged);
  NoThumbnails images;
  std::vector<double> gaps;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& entry : fs::directory_iterator(history.folder)) {
      if (entry.path() != damaged) fs::remove(entry.path());
    }
    fs::copy_file(damaged, history.file);
    state.ResumeTiming();
    Clock::time_point last = Clock::now();
    double longest = 0;
    const auto gap = [&] {
      const Clock::time_point now = Clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    };
    ClipboardDatabaseRecovery::startOver(
        history.file, "2025-01-31 10.22.33",
        [&](const fs::path& at) { return std::make_unique<ClipboardDatabase>(at, images); },
        [&] {
          gap();
          return false;
        });
    gap();
    gaps.push_back(longest);
  }
  std::sort(gaps.begin(), gaps.end());
  state.counters["max_gap_ms"] = gaps.back();
  state.counters["median_max_gap_ms"] = gaps[gaps.size() / 2];
  state.SetLabel("400 entries, every tenth an image of " + std::to_string(imageBytes / 1024) +
                 " KB");
}
BENCHMARK(BM_StartOverDamagedHistory)->Arg(2400)->Arg(256 * 1024)->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
