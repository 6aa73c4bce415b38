// The configuration on the engine's hot path: resolving it whenever the front application
// changes, and reading and writing it whole on every settings change.
//
// The record: the preset rules, every option record, and 30 application profiles of 20 rules
// each, a third of them with keyboard-specific profiles as well.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "models/configuration/Configuration.h"

namespace tarnwick {
namespace {

constexpr int kApplications = 30;
constexpr int kRulesPerProfile = 20;

std::string bundle(int i) { return "com.example.application" + std::to_string(i); }

Configuration largeConfiguration() {
  Configuration config;
  config.setMouse(MouseOptions{});
  config.setClipboard(ClipboardOptions{});
  config.switcherSettings = SwitcherOptions{};
  config.modifierLayout = ModifierLayout{};
  config.modifierLayout->assign(ModifierKey::control, ModifierKey::command);
  config.setSnapShortcut(Shortcut{0, Modifiers(9)}, SnapAction::left);
  for (int app = 0; app < kApplications; ++app) {
    AppKeyboardProfile profile;
    for (int r = 0; r < kRulesPerProfile; ++r) {
      const auto key = static_cast<std::uint16_t>(r);
      profile.rules.push_back(Mapping{"app" + std::to_string(app) + ".rule" + std::to_string(r),
                                      "Application rule " + std::to_string(r),
                                      Shortcut{key, Modifiers(1 | (app % 2 ? 4 : 0))},
                                      Shortcut{key, Modifiers::command}, r % 5 != 0});
    }
    profile.snapShortcuts = {{"right", Shortcut{123, Modifiers::command}}};
    profile.snapEnabled = {{"restore", false}};
    config.setAppProfile(bundle(app), profile);
    if (app % 3 == 0) {
      AppKeyboardProfile keyboard;
      keyboard.mappingsEnabled = true;
      keyboard.rules = {Mapping::defaults()[app % 24]};
      config.setProfile({bundle(app), KeyboardKind::external}, keyboard);
    }
  }
  AppKeyboardProfile builtIn;
  builtIn.switchKey = SwitchKey::command;
  config.setProfile({std::nullopt, KeyboardKind::builtIn}, builtIn);
  return config;
}

// What the engine does when the front application changes: all keyboards and each kind.
void BM_ResolveForFrontApplication(benchmark::State& state) {
  const Configuration config = largeConfiguration();
  const std::string front = bundle(15);  // has an application-on-keyboard profile too
  for (auto _ : state) {
    Configuration any = config.keyboardConfiguration(front, std::nullopt);
    Configuration builtIn = config.keyboardConfiguration(front, KeyboardKind::builtIn);
    Configuration external = config.keyboardConfiguration(front, KeyboardKind::external);
    benchmark::DoNotOptimize(any);
    benchmark::DoNotOptimize(builtIn);
    benchmark::DoNotOptimize(external);
  }
}
BENCHMARK(BM_ResolveForFrontApplication)->Unit(benchmark::kMicrosecond);

void BM_ResolveOne(benchmark::State& state) {
  const Configuration config = largeConfiguration();
  const std::string front = bundle(15);
  for (auto _ : state) {
    Configuration resolved = config.keyboardConfiguration(front, KeyboardKind::external);
    benchmark::DoNotOptimize(resolved);
  }
}
BENCHMARK(BM_ResolveOne)->Unit(benchmark::kMicrosecond);

void BM_DecodeAndEncode(benchmark::State& state) {
  const std::string text = largeConfiguration().encode();
  for (auto _ : state) {
    std::string written = Configuration::decode(text).encode();
    benchmark::DoNotOptimize(written);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeAndEncode)->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state) {
  const std::string text = largeConfiguration().encode();
  for (auto _ : state) {
    Configuration config = Configuration::decode(text);
    benchmark::DoNotOptimize(config);
  }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMicrosecond);

// The reason settings records are read with simdjson: nlohmann's parser alone, building its
// document and reading no member, against BM_Decode, which also checks and builds the record.
void BM_ParseWithNlohmann(benchmark::State& state) {
  const std::string text = largeConfiguration().encode();
  for (auto _ : state) {
    nlohmann::json document = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_ParseWithNlohmann)->Unit(benchmark::kMicrosecond);

void BM_Encode(benchmark::State& state) {
  const Configuration config = largeConfiguration();
  for (auto _ : state) {
    std::string text = config.encode();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick
