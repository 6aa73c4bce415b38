// Reading a settings file, by its number of keys: the time grows with the file, not with its
// square (a person's file of many keys must not hold up the start).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/SettingsFile.h"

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

}  // namespace
