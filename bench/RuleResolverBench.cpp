// What a pressed shortcut triggers, asked for every key press inside the event tap. Target:
// under 1 µs per key event on the default configuration with 20 profile rules.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "models/input/RuleResolver.h"

namespace tarnwick {
namespace {

constexpr const char* kApp = "com.example.editor";

// The default configuration with an application profile of 20 rules (Control+Option+A to T).
Configuration withProfileRules() {
  Configuration config;
  AppKeyboardProfile profile;
  const std::uint16_t letters[] = {0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17};
  for (int i = 0; i < 20; ++i) {
    Mapping rule;
    rule.id = "profile-" + std::to_string(i);
    rule.title = rule.id;
    rule.input = {letters[i], {Modifiers::control, Modifiers::option}};
    rule.output = Shortcut{letters[i], Modifiers::command};
    profile.rules.push_back(rule);
  }
  config.setAppProfile(kApp, profile);
  return config;
}

// A mix of presses: plain typing (no rule), a preset rule, a profile rule, a snap and the switcher.
const std::vector<Shortcut>& presses() {
  static const std::vector<Shortcut> list = {
      {0, {}},                                          // a, no rule at all: the longest scan
      {8, Modifiers::control},                          // Control+C
      {17, {Modifiers::control, Modifiers::option}},    // the last profile rule
      {123, Modifiers::command},                        // Command+Left
      {48, Modifiers::option},                          // Option+Tab
      {9, {Modifiers::shift, Modifiers::command}},      // Shift+Command+V, nothing
  };
  return list;
}

void run(benchmark::State& state, const Configuration& config) {
  const auto& list = presses();
  std::size_t i = 0;
  for (auto _ : state) {
    auto action = RuleResolver::action(list[i], config, kApp, KeyboardKeycaps::windows);
    benchmark::DoNotOptimize(action);
    i = (i + 1) % list.size();
  }
}

// What the engine passes: the effective configuration of the front application and keyboard.
void BM_ActionOnEffectiveConfiguration(benchmark::State& state) {
  const auto effective = withProfileRules().keyboardConfiguration(kApp, KeyboardKind::external);
  run(state, effective);
}
BENCHMARK(BM_ActionOnEffectiveConfiguration);

// The stored record with its profiles, resolved again inside every call.
void BM_ActionOnRecordWithProfiles(benchmark::State& state) {
  const auto record = withProfileRules();
  run(state, record);
}
BENCHMARK(BM_ActionOnRecordWithProfiles);

}  // namespace
}  // namespace tarnwick
