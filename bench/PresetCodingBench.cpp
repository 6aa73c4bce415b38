// Decoding and encoding the 24 preset rules, the bulk of every stored configuration.

#include <benchmark/benchmark.h>

#include "models/configuration/Json.h"
#include "models/input/Mapping.h"

namespace tarnwick {
namespace {

// Shared by both benchmarks, so the decoder is fed exactly the text whose writing the encoder's
// benchmark times.
std::string encodeRules(const std::vector<Mapping>& rules) {
  JsonWriter out;
  writeArray(out, rules, [](JsonWriter& w, const Mapping& rule) { rule.toJson(w); });
  return out.take();
}

void BM_EncodePresets(benchmark::State& state) {
  const std::vector<Mapping>& presets = Mapping::defaults();
  for (auto _ : state) {
    std::string text = encodeRules(presets);
    // Keeps the compiler from dropping the encoding, since nothing else reads its result.
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_EncodePresets);

void BM_DecodePresets(benchmark::State& state) {
  // Encoded once, ahead of the timed loop, so the writer's cost stays out of the decoding figure.
  const std::string text = encodeRules(Mapping::defaults());
  for (auto _ : state) {
    // Parsed anew at each iteration: the time covers the JSON parse as well as building the rules.
    const JsonDocument document = JsonDocument::parse(text);
    std::vector<Mapping> rules = readArray(document.root(), Mapping::fromJson);
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_DecodePresets);

}  // namespace
}  // namespace tarnwick
