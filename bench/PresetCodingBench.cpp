// Decoding and encoding the 24 preset rules, the bulk of every stored configuration.

#include <benchmark/benchmark.h>

#include "models/Mapping.h"

namespace tarnwick {
namespace {

Json encodeRules(const std::vector<Mapping>& rules) {
  Json array = Json::array();
  for (const Mapping& rule : rules) array.push_back(rule.toJson());
  return array;
}

std::vector<Mapping> decodeRules(const Json& value) {
  return readArray(value, Mapping::fromJson);
}

void BM_EncodePresets(benchmark::State& state) {
  const std::vector<Mapping>& presets = Mapping::defaults();
  for (auto _ : state) {
    std::string text = dumpJson(encodeRules(presets));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_EncodePresets);

void BM_DecodePresets(benchmark::State& state) {
  const std::string text = dumpJson(encodeRules(Mapping::defaults()));
  for (auto _ : state) {
    std::vector<Mapping> rules = decodeRules(parseJson(text));
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_DecodePresets);

}  // namespace
}  // namespace tarnwick
