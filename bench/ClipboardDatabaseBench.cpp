// The clipboard history's database on a history of 500 rows, in a file of a temporary folder
// (TMPDIR chooses the file system). Targets: saving one text copy (insert and trim, one
// transaction) with a median under 1 ms; listing the 500 rows with their thumbnails under 2 ms.
//
// A save's commit syncs the journal twice, its folder once and the file once (full durability,
// rollback journal): on a disk those syncs alone may take most of a millisecond. The floor
// benchmark commits one row of a bare table with the same settings, so that the file system's
// share and the database's own are told apart.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/Sqlite.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t rows = 500;

// Thumbnails of the size an 80-pixel PNG of a photo takes.
class FixedThumbnails final : public Images {
 public:
  std::optional<Data> thumbnail(std::span<const std::uint8_t> file, int) override {
    Data png(12 * 1024, 0x5A);
    std::copy(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 16), png.begin());
    return png;
  }
};

struct History {
  explicit History(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    folder = pattern;
    database = std::make_unique<ClipboardDatabase>(folder / "Clipboard" / "history.sqlite", images,
                                                   [](const std::string& bundle) -> std::optional<std::string> {
                                                     return "/Applications/" + bundle.substr(bundle.rfind('.') + 1) + ".app";
                                                   });
  }
  ~History() {
    database.reset();
    fs::remove_all(folder);
  }

  fs::path folder;
  FixedThumbnails images;
  std::unique_ptr<ClipboardDatabase> database;
};

const char* sources[] = {"com.example.Mail", "com.example.Notes", "com.example.Terminal", "", "com.example.Browser"};

ClipboardPayload textCopy(std::int64_t n) {
  const std::string text = "Copied text number " + std::to_string(n) + ": the quarterly report's second paragraph.";
  return ClipboardPayload{{{{std::string(PasteboardType::string), Data(text.begin(), text.end())}}}};
}

ClipboardPayload imageCopy(std::int64_t n, std::size_t size) {
  Data png(std::max<std::size_t>(size, 16), static_cast<std::uint8_t>(n));
  const std::string mark = std::to_string(n);
  std::copy(mark.begin(), mark.end(), png.begin());
  return ClipboardPayload{{{{"public.png", std::move(png)}}}};
}

// Times each iteration on its own, so that the median of single operations is reported.
class Timings {
 public:
  template <typename Operation>
  void time(benchmark::State& state, Operation operation) {
    const auto start = std::chrono::steady_clock::now();
    operation();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    seconds_.push_back(elapsed.count());
  }

  void report(benchmark::State& state) {
    std::sort(seconds_.begin(), seconds_.end());
    if (seconds_.empty()) return;
    const auto at = [&](double share) { return seconds_[static_cast<std::size_t>(share * (seconds_.size() - 1))] * 1e6; };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
  }

 private:
  std::vector<double> seconds_;
};

void BM_SaveTextCopyInto500(benchmark::State& state) {
  History history("clipboard-save");
  std::int64_t n = 0;
  for (; n < rows; ++n) history.database->save(textCopy(n), sources[n % 5], rows);
  Timings timings;
  for (auto _ : state) {
    timings.time(state, [&] { history.database->save(textCopy(n), sources[n % 5], rows); });
    ++n;
  }
  timings.report(state);
  state.SetLabel("insert + trim, 500 rows");
}
BENCHMARK(BM_SaveTextCopyInto500)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CommitOneRowFloor(benchmark::State& state) {
  History history("clipboard-floor");
  SqliteConnection connection((history.folder / "floor.sqlite").string());
  connection.execute("PRAGMA secure_delete=ON");
  connection.execute("CREATE TABLE floor (id INTEGER PRIMARY KEY, value BLOB)");
  SqliteStatement insert(connection, "INSERT INTO floor(value) VALUES(?)");
  const Data value(100, 0x41);
  Timings timings;
  for (auto _ : state) {
    timings.time(state, [&] {
      connection.execute("BEGIN IMMEDIATE");
      insert.bindBlob(1, value);
      insert.step();
      insert.reset();
      connection.execute("COMMIT");
    });
  }
  timings.report(state);
  state.SetLabel("one durable commit of one row: the file system's floor");
}
BENCHMARK(BM_CommitOneRowFloor)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_List500WithThumbnails(benchmark::State& state) {
  History history("clipboard-list");
  const auto size = static_cast<std::size_t>(state.range(0));
  for (std::int64_t n = 0; n < rows; ++n) history.database->save(imageCopy(n, size), sources[n % 5], rows);
  Timings timings;
  std::size_t listed = 0;
  for (auto _ : state) timings.time(state, [&] { listed += history.database->entries().size(); });
  benchmark::DoNotOptimize(listed);
  timings.report(state);
  state.SetLabel("500 rows, 12 KB thumbnails, " + std::to_string(size / 1024) + " KB payloads");
}
// SQLite stores each row's columns in order, so reaching the columns after `payload` walks the
// payload's overflow pages: the listing's time grows with the payloads' size.
BENCHMARK(BM_List500WithThumbnails)->Arg(1024)->Arg(64 * 1024)->Iterations(200)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick
