// The desktop window after the front application received a paste of 40 bytes or of 3 MB, drawn
// on Qt's offscreen platform. Target: a repaint of the picture under 8 ms of CPU with the 3 MB
// text received, as with a short one; a world change (reading the scene again, then the repaint)
// likewise, so keys and clicks never pile up behind a huge text.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ViewBenchSupport.h"
#include "desktop/DesktopScene.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopWindow.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimInput.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
using bench::application;
using bench::cpuSeconds;

namespace {

constexpr std::uint16_t kV = 9, kCommand = 55;

// The editor in front, having pasted `textSize` bytes; the viewer's window has that text as its
// title.
struct HugePasteWorld {
  explicit HugePasteWorld(std::size_t textSize) {
    application();
    SimScenario::load(desktop, R"({
      "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 64, 1440, 811]}],
      "applications": [
        {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
         "windows": [{"number": 100, "title": "Notes", "frame": [120, 90, 900, 600]}],
         "menus": [{"title": "File"}, {"title": "Edit"}]},
        {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
         "windows": [{"number": 200, "title": "Photo", "frame": [700, 260, 620, 440]}]}
      ],
      "front": 10,
      "keyboards": [{"name": "USB Keyboard", "transport": "usb", "vendor": 1133}]
    })");
    std::string huge;
    while (huge.size() < textSize)
      huge += "Quarterly figures, page " + std::to_string(huge.size()) + "\n";
    desktop.updateApplication(20,
                              [&huge](SimApplication& app) { app.windows.front().title = huge; });
    desktop.pasteboard().copyText(huge, 20);
    desktop.input().typeShortcut(desktop.keyboards().front().registryID, kV, {kCommand});
    window = std::make_unique<DesktopWindow>(desktop, mapping);
    window->resize(1440, 960);
    window->show();
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();  // exposes the window: repaints really draw
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    // Glyph and gradient caches are warm, as in a window that has been drawn before.
    for (int i = 0; i < 3; ++i) window->screenView()->repaint();
  }
  ~HugePasteWorld() {
    window.reset();
    scheduler.shutdown();
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
  std::unique_ptr<DesktopWindow> window;
};

void report(benchmark::State& state, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty()) return;
  const auto at = [&](double share) {
    return seconds[static_cast<std::size_t>(share * static_cast<double>(seconds.size() - 1))] * 1e3;
  };
  state.counters["cpu_median_ms"] = at(0.5);
  state.counters["cpu_p90_ms"] = at(0.9);
}

void BM_DesktopRepaintAfterPasteOfBytes(benchmark::State& state) {
  HugePasteWorld world(static_cast<std::size_t>(state.range(0)));
  if (!world.desktop.pasteboard().pastedText(10)) state.SkipWithError("the paste did not land");
  std::vector<double> cpu;
  for (auto _ : state) {
    const double start = cpuSeconds();
    world.window->screenView()->repaint();
    const double used = cpuSeconds() - start;
    state.SetIterationTime(used);
    cpu.push_back(used);
  }
  report(state, cpu);
  state.SetLabel("CPU time: one repaint of the picture");
}
BENCHMARK(BM_DesktopRepaintAfterPasteOfBytes)
    ->Arg(40)
    ->Arg(3'000'000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DesktopWorldChangeAfterPasteOfBytes(benchmark::State& state) {
  HugePasteWorld world(static_cast<std::size_t>(state.range(0)));
  std::vector<double> cpu;
  for (auto _ : state) {
    const double start = cpuSeconds();
    world.window->screenView()->setScene(readScene(world.desktop));
    world.window->screenView()->repaint();
    const double used = cpuSeconds() - start;
    state.SetIterationTime(used);
    cpu.push_back(used);
  }
  report(state, cpu);
  state.SetLabel("CPU time: read the scene, then repaint");
}
BENCHMARK(BM_DesktopWorldChangeAfterPasteOfBytes)
    ->Arg(40)
    ->Arg(3'000'000)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
