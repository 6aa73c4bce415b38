// A drag of the tracking-speed slider as the running program sees it: the real scheduler and
// Qt's event loop, the real settings file (FileUserDefaults on a temporary folder), two mice tuned
// at every step. Twenty steps 16 ms apart, then the loop turns until the last change is on disk.
//
// Reported per step: the main thread's CPU time in all (the steps themselves, the replies from
// the queues, the loop's own turns), and how many times the settings file really reached the
// disk (renamed into place, counted by inotify, not by the store), journal flushes included.

#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <memory>

#include "../tests/support/EventLoopWaits.h"
#include "../tests/support/TemporaryFolder.h"
#include "app/AppModel.h"
#include "platform/qt/QtScheduler.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/sim/SimDesktop.h"
#include "services/pointer/PointerTuner.h"

namespace tarnwick {
namespace {

constexpr int kSteps = 20;
constexpr int kStepMs = 16;

double mainThreadSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// How many times a file of this name was put in place in the folder since the last count.
class RenameCounter {
 public:
  RenameCounter(const std::filesystem::path& folder, std::string name)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~RenameCounter() { ::close(fd_); }
  int take() {
    int count = 0;
    alignas(inotify_event) char buffer[8192];
    ssize_t got = 0;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name_ == event->name) ++count;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count;
  }

 private:
  int fd_;
  std::string name_;
};

void BM_SliderDragOnTheEventLoop(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

  test_support::TemporaryFolder folder("settings-writes-bench");
  QtScheduler scheduler;
  {
    SimDesktop desktop(scheduler);
    desktop.setPermissions({.accessibility = true, .screenRecording = true});
    desktop.files().setApplicationSupportDirectory(folder.path() / "Application Support");
    for (int i = 0; i < 2; ++i) {
      SimMouse mouse;
      mouse.name = "Mouse";
      mouse.properties[PointerTuner::kSpeedKey] = std::int64_t{45056};
      mouse.properties[PointerTuner::kCurveKey] = std::int64_t{0};
      desktop.addMouse(mouse);
    }
    const std::filesystem::path file = folder.path() / "app.tarnwick.mac.ini";
    auto defaults = std::make_unique<FileUserDefaults>(file.string(), scheduler);
    desktop.serveDefaultsFrom(*defaults);
    RenameCounter renames(folder.path(), file.filename().string());
    {
      AppModel model(desktop.platform());
      std::size_t saved = 0;
      const Subscription watch = defaults->onWritten([&](bool ok) { saved += ok ? 1 : 0; });
      Configuration config = model.config();
      MouseOptions mouse = config.mouse();
      mouse.enabled = true;
      mouse.pointerMode = PointerMode::accelerated;
      config.setMouse(mouse);
      model.setConfig(config);
      spinUntil([&] { return model.pointerStatus().has_value() && saved > 0; },
                    std::chrono::seconds(10));
      renames.take();

      double cpuPerStep = 0;
      int writes = 0;
      int drags = 0;
      for (auto _ : state) {
        const std::size_t savedBefore = saved;
        const double begin = mainThreadSeconds();
        int step = 0;
        QEventLoop drag;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, &drag, [&] {
          mouse.trackingSpeed = 0.5 + ((drags * kSteps + step) % 40) * 0.05;
          config.setMouse(mouse);
          model.setConfig(config);
          if (++step == kSteps) drag.quit();
        });
        steps.start(kStepMs);
        drag.exec();
        steps.stop();
        // Until the last step is on disk: the settings' coalesced write after the journal's.
        spinUntil([&] { return saved > savedBefore; }, std::chrono::seconds(10));
        const double seconds = (mainThreadSeconds() - begin) / kSteps;
        state.SetIterationTime(seconds);
        cpuPerStep += seconds;
        writes += renames.take();
        ++drags;
      }
      state.counters["main_thread_ms_per_step"] = cpuPerStep / drags * 1e3;
      state.counters["file_writes_per_step"] = static_cast<double>(writes) / (drags * kSteps);
      // As the program ends: the queues first, then what they use.
      scheduler.shutdown();
    }
    desktop.serveDefaultsFrom(desktop.defaults());
  }
}
BENCHMARK(BM_SliderDragOnTheEventLoop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
