// Reading a settings file, by its number of keys: the time grows with the file, not with its
// square (a person's file of many keys must not hold up the start). Keeping a file found not
// whole, by its shape: what a copy costs is bounded by the file's data, not by its length.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/SettingsFile.h"
#include "platform/files/KeptAside.h"

namespace {

std::string fileOfKeys(std::int64_t keys) {
  std::string text = "[General]\n";
  for (std::int64_t i = 0; i < keys; ++i) {
    text += "Key." + std::to_string(i) + "=string, value " + std::to_string(i) + "\n";
  }
  return text;
}

void BM_ReadSettingsFile(benchmark::State& state) {
  const std::string text = fileOfKeys(state.range(0));
  for (auto _ : state) {
    const tarnwick::SettingsFile file = tarnwick::SettingsFile::parse(text);
    benchmark::DoNotOptimize(file.whole());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSettingsFile)
    ->RangeMultiplier(2)
    ->Range(15'000, 240'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A file of `size` bytes whose first `data` bytes are data, the rest a hole, in a folder of its
// own that goes with it.
class ShapedFile {
 public:
  ShapedFile(std::uintmax_t size, std::uintmax_t data) {
    std::string folder = (std::filesystem::temp_directory_path() / "keep-bench-XXXXXX").string();
    folder_ = ::mkdtemp(folder.data()) ? folder : std::string();
    {
      std::ofstream out(path(), std::ios::binary);
      const std::string block(1 << 16, 'x');
      for (std::uintmax_t written = 0; written < data; written += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
      }
    }
    std::filesystem::resize_file(path(), size);
  }
  ~ShapedFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ShapedFile(const ShapedFile&) = delete;
  ShapedFile& operator=(const ShapedFile&) = delete;
  std::filesystem::path path() const { return folder_ / "app.tarnwick.mac.ini"; }

 private:
  std::filesystem::path folder_;
};

// Kept, then the kept file removed (not timed) so that each round keeps anew.
void keepEachRound(benchmark::State& state, const ShapedFile& file) {
  for (auto _ : state) {
    const auto kept = tarnwick::files::keepCopyAside(file.path(), "unreadable");
    state.PauseTiming();
    if (!kept) {
      state.SkipWithError("not kept");
      break;
    }
    std::filesystem::remove(kept->name);
    state.ResumeTiming();
  }
}

// 2 GiB long, 64 KiB of data: copied, its hole left a hole.
void BM_KeepSparseFile(benchmark::State& state) {
  const ShapedFile file(2ull << 30, 64u << 10);
  keepEachRound(state, file);
}
BENCHMARK(BM_KeepSparseFile)->Unit(benchmark::kMillisecond);

// 8 MiB of data, the most a settings file is read: copied.
void BM_KeepFullSizeFile(benchmark::State& state) {
  const ShapedFile file(8u << 20, 8u << 20);
  keepEachRound(state, file);
}
BENCHMARK(BM_KeepFullSizeFile)->Unit(benchmark::kMillisecond);

// More data than a copy takes: kept by a second link.
void BM_KeepFileOfTooMuchData(benchmark::State& state) {
  const ShapedFile file(tarnwick::files::kMostCopied + (1u << 20),
                        tarnwick::files::kMostCopied + (1u << 20));
  keepEachRound(state, file);
}
BENCHMARK(BM_KeepFileOfTooMuchData)->Unit(benchmark::kMillisecond);

}  // namespace
