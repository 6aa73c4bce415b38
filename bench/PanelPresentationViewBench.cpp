// From the shortcut to the panel's first paint, for the window switcher (Option+Tab, shown at the
// end of its 85 ms presentation delay) and the clipboard picker. Wall time, since a real window
// system answers in its own time: run it on the offscreen platform (the default) or on an X
// display (QT_QPA_PLATFORM=xcb). The delay itself is virtual here: the figure is what the program
// adds to it. Targets: the switcher within a frame (16 ms) of its delay, the picker within 50 ms.
// The first opening of a process is reported apart ("first_ms"): it makes the windows.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/QtImages.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/ClipboardHistory.h"
#include "services/clipboard/ClipboardPicker.h"
#include "services/switcher/WindowSwitcher.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"
#include "views/switcher/SwitcherPanelWindow.h"

#include "PickerBenchWorld.h"
#include "TimedSwitcherPanels.h"
#include "ViewBenchSupport.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

// Counts the paints a widget receives.
class PaintWatch final : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Runs the event loop until `painted` says so, at most `limitMs`.
template <typename Painted>
void untilPainted(const Painted& painted, int limitMs = 1000) {
  QElapsedTimer timer;
  timer.start();
  while (!painted() && timer.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
}

void report(benchmark::State& state, std::vector<double> seconds, const std::string& prefix = "") {
  if (seconds.empty()) return;
  state.counters[prefix + "first_ms"] = seconds.front() * 1e3;
  seconds.erase(seconds.begin());
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty()) return;
  const auto at = [&](double share) {
    return seconds[static_cast<std::size_t>(share * (seconds.size() - 1))] * 1e3;
  };
  state.counters[prefix + "median_ms"] = at(0.5);
  state.counters[prefix + "p90_ms"] = at(0.9);
}

// One display; an editor with `count` windows in front, a viewer behind it.
std::string switcherWorld(int count) {
  std::string windows;
  for (int n = 0; n < count; ++n) {
    if (n > 0) windows += ",";
    windows += R"({"number": )" + std::to_string(100 + n) + R"(, "title": "Document )" +
               std::to_string(n) + R"(", "frame": [)" + std::to_string(100 + 10 * n) +
               R"(, 100, 600, 400]})";
  }
  return R"({"displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 0, 1440, 875]}],
    "applications": [
      {"pid": 10, "bundle": "com.example.editor", "name": "Editor", "windows": [)" +
         windows + R"(]},
      {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
       "windows": [{"number": 200, "title": "Photo", "frame": [300, 300, 600, 400]}]}],
    "front": 10, "pointer": [720, 450], "permissions": {"screenRecording": true}})";
}

// Option+Tab to the switcher panel's first paint, the 85 ms delay passed at once. The whole
// figure includes the simulated world's listing and captures, which run on this thread here (on
// worker threads in the program); "panel_" counters are the panel's own share: its present()
// and then the window system's showing and the first paint.
void BM_SwitcherOptionTabToFirstPaint(benchmark::State& state) {
  bench::application();
  ManualScheduler scheduler;
  std::vector<double> wall;
  std::vector<double> panelShare;
  {
    SimDesktop desktop(scheduler);
    SimScenario::load(desktop, switcherWorld(static_cast<int>(state.range(0))));
    ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
    WindowSwitcher switcher(desktop.platform());
    auto panels = std::make_shared<bench::TimedSwitcherPanels>(mapping, scheduler);
    // As the program does once it runs (range 1); without it, the first opening makes everything.
    if (state.range(1) != 0) {
      panels->prepare(desktop.platform().workspace.runningApplications());
      // The program prepares at launch, long before the first Option+Tab.
      untilPainted([] { return false; }, 300);
    }
    switcher.setPanels(panels);
    const Configuration config;
    PaintWatch watch;
    for (auto _ : state) {
      watch.paints = 0;
      panels->presented.reset();
      panels->building = {};
      const auto start = std::chrono::steady_clock::now();
      switcher.cycle(false, config, desktop.frontApplication(), false);
      scheduler.advance(milliseconds(85));
      const auto advanced = std::chrono::steady_clock::now();
      if (!panels->panel || !panels->panel->window().content() || !panels->presented) {
        state.SkipWithError("no panel");
        break;
      }
      panels->panel->window().content()->installEventFilter(&watch);
      untilPainted([&] { return watch.paints > 0; });
      const auto painted = std::chrono::steady_clock::now();
      const std::chrono::duration<double> elapsed = painted - start;
      state.SetIterationTime(elapsed.count());
      wall.push_back(elapsed.count());
      // The views' share: building the panel's content, then showing and painting it.
      panelShare.push_back(
          std::chrono::duration<double>(panels->building + (painted - advanced)).count());
      state.PauseTiming();
      switcher.dismiss();
      scheduler.advance(milliseconds(500));
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      state.ResumeTiming();
    }
  }
  scheduler.shutdown();
  report(state, panelShare, "panel_");
  report(state, wall);
  state.SetLabel("wall time after the delay: open, list, panel, first paint");
}
BENCHMARK(BM_SwitcherOptionTabToFirstPaint)
    ->Args({12, 0})
    ->Args({12, 1})
    ->Args({60, 1})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A history of 60 text copies.
struct PickerWorld : bench::PickerBenchWorld {
  PickerWorld()
      : PickerBenchWorld(ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}}),
                         [](ClipboardDatabase& database) {
                           for (int n = 0; n < 60; ++n) {
                             ClipboardPayload payload;
                             const std::string text = "Copied text number " + std::to_string(n);
                             payload.items = {{{std::string(PasteboardType::string),
                                                Data(text.begin(), text.end())}}};
                             database.save(payload, "com.example.Notes", 500);
                           }
                         }) {}
};

// The picker's shortcut to its panel's first paint.
void BM_PickerShortcutToFirstPaint(benchmark::State& state) {
  PickerWorld world;
  std::vector<double> wall;
  PaintWatch watch;
  for (auto _ : state) {
    watch.paints = 0;
    const auto start = std::chrono::steady_clock::now();
    world.picker->show(false, nullptr);
    world.scheduler.advance(milliseconds(0));
    if (!world.panel) {
      state.SkipWithError("no panel");
      break;
    }
    world.panel->installEventFilter(&watch);
    untilPainted([&] { return watch.paints > 0; });
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    wall.push_back(elapsed.count());
    state.PauseTiming();
    world.picker->dismiss();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  report(state, wall);
  state.SetLabel("wall time: show, list, first paint");
}
BENCHMARK(BM_PickerShortcutToFirstPaint)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
