// Loading the switcher's window list from the simulated desktop, and one rescan of the window
// inventory. Targets: 20 applications with 200 windows, answering without delay, loaded in well
// under 5 ms of CPU, and the load growing in step with the windows up to 1,000 (100
// applications); a rescan that finds nothing new publishes nothing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimWindowServer.h"
#include "services/switcher/SwitchWindowLoader.h"
#include "services/switcher/WindowFocusHistory.h"
#include "services/switcher/WindowInventory.h"

namespace tarnwick {
namespace {

constexpr int kApplications = 20;
constexpr int kWindowsEach = 10;

// One display with two desktops and `applications` applications. Each has ten windows: one on the
// other desktop, one minimized, one that only its Window menu lists; every other one has a Window
// menu with commands of its own. The third application is hidden.
void buildWorld(SimDesktop& desktop, int applications = kApplications) {
  SimDisplay display{1, {{0, 0}, {1920, 1080}}, {{0, 25}, {1920, 1055}}, 2};
  display.spaces = {{11}, {12}};
  desktop.addDisplay(display);
  for (int a = 0; a < applications; ++a) {
    SimApplication app;
    app.pid = 1000 + a;
    app.name = "App " + std::to_string(a);
    app.bundleIdentifier = "com.example.app" + std::to_string(a);
    app.hidden = a == 2;
    for (int w = 0; w < kWindowsEach; ++w) {
      SimWindow window;
      window.number = static_cast<std::uint32_t>(10000 + a * 100 + w);
      window.title = app.name + " — document " + std::to_string(w);
      window.frame = {{40.0 * w + a, 30.0 * w}, {900, 700}};
      window.minimized = w == 7;
      if (w == 8) window.spaces = {12};
      window.inAccessibility = w != 9;
      app.windows.push_back(window);
    }
    if (a % 2 == 0) {
      SimMenu windowMenu{.title = "Window", .listsWindows = true};
      windowMenu.items = {{.title = "Minimize", .identifier = "performMiniaturize:"},
                          {.title = "Zoom", .identifier = "performZoom:"},
                          {.title = "Fill", .identifier = "_zoomFill:"}};
      app.menus = {{.title = "File", .items = {{.title = "Close", .identifier = "performClose:"}}},
                   windowMenu};
    }
    desktop.addApplication(app);
  }
  desktop.setFrontApplication(1000);
}

// The last fifty windows the user focused.
std::vector<WindowFocusRecord> history(SimDesktop& desktop, int applications) {
  std::vector<WindowFocusRecord> records;
  for (int i = 0; i < 50; ++i) {
    const std::int32_t pid = 1000 + (i * 7) % applications;
    const auto number = static_cast<std::uint32_t>(10000 + (pid - 1000) * 100 + i % 7);
    records.push_back({pid, desktop.accessibility().windowElement(pid, number), "", number});
  }
  return records;
}

// Range: the number of applications, ten windows each.
void BM_LoadWindowList(benchmark::State& state) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  const int applications = static_cast<int>(state.range(0));
  buildWorld(desktop, applications);
  const WindowCatalog catalog(desktop.platform());
  const auto records = history(desktop, applications);
  std::size_t windows = 0;
  std::chrono::duration<double, std::micro> loading{0};
  for (auto _ : state) {
    // Called from the benchmark's thread: with answers that take no time nothing waits.
    const auto start = std::chrono::steady_clock::now();
    auto list = SwitchWindowLoader(catalog).load(1000, records);
    loading += std::chrono::steady_clock::now() - start;
    windows = list.size();
    benchmark::DoNotOptimize(list);
    state.PauseTiming();
    desktop.accessibility().clearCalls();  // the call log is the world's, not the load's
    state.ResumeTiming();
  }
  state.counters["windows"] = static_cast<double>(windows);
  // Per listed window: flat while the load grows in step with the windows.
  if (windows > 0 && state.iterations() > 0) {
    state.counters["us_per_window"] = loading.count() / static_cast<double>(state.iterations()) /
                                      static_cast<double>(windows);
  }
}
BENCHMARK(BM_LoadWindowList)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

void BM_InventoryRescanUnchanged(benchmark::State& state) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  buildWorld(desktop);
  WindowFocusHistory focus(desktop.platform(), [](std::int32_t) {});
  int published = 0;
  WindowInventory inventory(desktop.platform(), focus, [&](const auto&) { ++published; });
  inventory.track(true, 1000);
  scheduler.runUntilIdle();
  published = 0;
  for (auto _ : state) {
    // One full rescan: the background load, then the main thread's id carrying and comparison.
    inventory.invalidate();
    scheduler.runUntilIdle();
    state.PauseTiming();
    desktop.accessibility().clearCalls();
    state.ResumeTiming();
  }
  state.counters["published"] = published;
  state.counters["windows"] = static_cast<double>(inventory.windows().size());
}
BENCHMARK(BM_InventoryRescanUnchanged)->Unit(benchmark::kMillisecond);

// What the inventory's monitor does every 1.1 s.
void BM_SurfaceSnapshot(benchmark::State& state) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  buildWorld(desktop);
  for (auto _ : state) {
    auto surfaces = WindowSurface::snapshot(desktop.windowServer(), false, {});
    benchmark::DoNotOptimize(surfaces);
  }
}
BENCHMARK(BM_SurfaceSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick
