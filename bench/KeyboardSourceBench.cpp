// Keyboard attribution inside the event tap: the cached sender lookup after a keyboard's first
// event, and matching an event without sender against the recent keyboard reports.

#include <benchmark/benchmark.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/input/KeyboardSource.h"

namespace tarnwick {
namespace {

void BM_LookupCachedSender(benchmark::State& state) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimKeyboard keyboard;
  keyboard.name = "Apple Internal Keyboard / Trackpad";
  keyboard.transport = SimTransport::builtIn;
  keyboard.vendorID = 1452;
  const auto device = desktop.addKeyboard(keyboard);
  auto platform = desktop.platform();
  KeyboardSourceResolver resolver(platform.deviceRegistry, platform.hid, platform.permissions);
  resolver.start();
  const std::uint64_t sender = device + 2;  // the keyboard's event service
  resolver.lookup(sender);                  // the first event walks the registry
  for (auto _ : state) {
    auto source = resolver.lookup(sender);
    benchmark::DoNotOptimize(source);
  }
}
BENCHMARK(BM_LookupCachedSender);

void BM_MatchReportTime(benchmark::State& state) {
  KeyboardReportTimes reports({125, 3});
  const KeyboardSource builtIn{0x100001000, KeyboardKind::builtIn, "Apple Internal Keyboard / Trackpad", false};
  const KeyboardSource external{0x100001010, KeyboardKind::external, "USB Keyboard", false};
  for (std::uint64_t tick = 3; tick <= 3 * KeyboardReportTimes::kCapacity; tick += 3) {
    reports.record(tick, tick % 2 ? builtIn : external);
  }
  // The newest report's time: the usual case, an event right after its report.
  const std::uint64_t timestamp = reports.recent().back().time;
  for (auto _ : state) {
    auto source = reports.source(timestamp);
    benchmark::DoNotOptimize(source);
  }
}
BENCHMARK(BM_MatchReportTime);

}  // namespace
}  // namespace tarnwick
