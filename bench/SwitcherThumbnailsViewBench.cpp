// From the switcher's panel appearing to every card showing its window's picture, in the
// thumbnails look, as the program runs it: the real scheduler (captures and scaling on worker
// threads, three captures at a time), the simulated windows drawn by the desktop's painter at
// the display's density, the icons drawn as the program draws them, remembering on. Wall time;
// offscreen unless QT_QPA_PLATFORM names another platform. Target: 37 windows within 250 ms,
// also on the first opening of a world whose windows were never captured.
//
// Ranges: the number of windows; which opening: 0 the first of a new world (each iteration
// builds one), 1 a later one (the world's pictures made, thumbnails remembered), 2 a later one
// with remembering off (every thumbnail captured anew).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/QtSimWindowPainter.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "services/switcher/WindowSwitcher.h"
#include "views/switcher/SwitcherOverlayModel.h"
#include "views/switcher/SwitcherPanelWindow.h"
#include "views/switcher/WindowEntry.h"

#include "TimedSwitcherPanels.h"
#include "ViewBenchSupport.h"

namespace tarnwick {
namespace {

using Clock = std::chrono::steady_clock;

// The default desktop's display (Retina, 1512 x 982 points) with `count` windows of four
// applications on the shown desktop, of the sizes documents have.
std::string thumbnailWorld(int count) {
  const char* apps[][2] = {{"com.apple.Safari", "Safari"},
                           {"com.apple.finder", "Finder"},
                           {"com.apple.TextEdit", "TextEdit"},
                           {"com.apple.Terminal", "Terminal"}};
  std::string json = R"({"displays": [{"id": 1, "frame": [0, 0, 1512, 982],
      "visibleFrame": [0, 70, 1512, 879], "scale": 2}], "applications": [)";
  for (int a = 0; a < 4; ++a) {
    if (a > 0) json += ",";
    json += R"({"pid": )" + std::to_string(100 + a) + R"(, "bundle": ")" + apps[a][0] +
            R"(", "name": ")" + apps[a][1] + R"(", "windows": [)";
    bool first = true;
    for (int n = a; n < count; n += 4) {
      if (!first) json += ",";
      first = false;
      json += R"({"number": )" + std::to_string(1000 + n) + R"(, "title": ")" + apps[a][1] +
              " document " + std::to_string(n) + R"(", "frame": [)" +
              std::to_string(40 + 17 * n) + ", " + std::to_string(60 + 11 * n) + ", " +
              std::to_string(700 + 10 * (n % 5)) + ", " + std::to_string(460 + 8 * (n % 4)) +
              "]}";
    }
    json += "]}";
  }
  json += R"(], "front": 100, "pointer": [20, 20], "permissions": {"screenRecording": true}})";
  return json;
}

// Runs the event loop until `done` says so, at most `limitMs`; whether it did.
template <typename Done>
bool runUntil(const Done& done, int limitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// A world as the program makes it at launch: the real scheduler, the windows drawn with Qt, the
// switcher's panels prepared on the first turn of the event loop, remembering on.
struct ProgramWorld {
  QtScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1512, 982}});
  WindowSwitcher switcher{desktop.platform()};
  std::shared_ptr<bench::TimedSwitcherPanels> panels = std::make_shared<bench::TimedSwitcherPanels>(mapping, scheduler);

  ProgramWorld(int windows, bool remembers) {
    SimScenario::load(desktop, thumbnailWorld(windows));
    desktop.screenCapture().setPainter(std::make_shared<QtSimWindowPainter>());
    panels->prepare(desktop.platform().workspace.runningApplications());
    switcher.setPanels(panels);
    switcher.previews().setRemembersWindows(remembers);
    // A person presses Option+Tab a while after the program started, not at once.
    runUntil([] { return false; }, 400);
  }
  ~ProgramWorld() {
    switcher.dismiss();
    scheduler.shutdown();
  }
  ProgramWorld(const ProgramWorld&) = delete;
  ProgramWorld& operator=(const ProgramWorld&) = delete;

  // Whether every card on the panel that can show a thumbnail has painted one.
  bool everyCardPainted() const {
    if (!panels->panel || !panels->panel->window().content()) return false;
    const auto cards = panels->panel->window().content()->cards();
    return !cards.empty() && std::all_of(cards.begin(), cards.end(), [](const WindowEntry* card) {
      return !card->isVisible() || !mayShowThumbnail(card->window()) || card->paintedPicture();
    });
  }

  // Option+Tab, then the milliseconds from the panel's first overlay to every card's picture;
  // none when that did not happen within two seconds.
  std::optional<double> openAndWait() {
    panels->presented.reset();
    switcher.cycle(false, Configuration{}, desktop.frontApplication(), false);
    if (!runUntil([this] { return panels->presented.has_value(); }, 2000)) return std::nullopt;
    if (!runUntil([this] { return everyCardPainted(); }, 2000)) return std::nullopt;
    return std::chrono::duration<double, std::milli>(Clock::now() - *panels->presented).count();
  }

  void dismiss() {
    switcher.dismiss();
    runUntil([] { return false; }, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

void BM_SwitcherThumbnailsShown(benchmark::State& state) {
  bench::application();
  const int windows = static_cast<int>(state.range(0));
  const int opening = static_cast<int>(state.range(1));
  std::vector<double> times;
  std::unique_ptr<ProgramWorld> kept;
  if (opening != 0) {
    kept = std::make_unique<ProgramWorld>(windows, opening == 1);
    kept->openAndWait();  // the world's pictures made, and remembered when that is on
    kept->dismiss();
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ProgramWorld> fresh;
    if (opening == 0) fresh = std::make_unique<ProgramWorld>(windows, true);
    ProgramWorld& world = fresh ? *fresh : *kept;
    state.ResumeTiming();
    const auto elapsed = world.openAndWait();
    if (!elapsed) {
      state.SkipWithError("not every card showed its picture within 2 s");
      break;
    }
    state.SetIterationTime(*elapsed / 1e3);
    times.push_back(*elapsed);
    state.PauseTiming();
    world.dismiss();
    fresh.reset();
    state.ResumeTiming();
  }
  kept.reset();
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["max_ms"] = times.back();
  state.SetLabel(opening == 0   ? "first opening of a new world"
                 : opening == 1 ? "later openings, remembering on"
                                : "later openings, remembering off");
}
BENCHMARK(BM_SwitcherThumbnailsShown)
    ->Args({37, 0})
    ->Args({37, 1})
    ->Args({37, 2})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
