// The cost of a tracking-speed slider step on the main thread, with two mice and the real
// settings file (QtUserDefaults on a temporary folder): the time per step, and how many times the
// file is written per step. Steps come 16 ms apart in virtual time, as a drag delivers them.

#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/support/TemporaryFolder.h"
#include "app/AppModel.h"
#include "platform/qt/QtUserDefaults.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/pointer/PointerTuner.h"

namespace tarnwick {
namespace {

void BM_SliderStep(benchmark::State& state) {
  test_support::TemporaryFolder folder("settings-writes-bench");
  ManualScheduler scheduler;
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
  auto defaults = QtUserDefaults::atPath((folder.path() / "app.tarnwick.mac.ini").string(),
                                         scheduler);
  desktop.serveDefaultsFrom(*defaults);
  {
    AppModel model(desktop.platform());
    Configuration config = model.config();
    MouseOptions mouse = config.mouse();
    mouse.enabled = true;
    config.setMouse(mouse);
    model.setConfig(config);
    scheduler.advance(std::chrono::seconds(1));

    const std::size_t writesBefore = defaults->fileWrites();
    std::int64_t step = 0;
    for (auto _ : state) {
      mouse.trackingSpeed = 0.5 + static_cast<double>(step++ % 40) * 0.05;
      config.setMouse(mouse);
      model.setConfig(config);
      scheduler.advance(std::chrono::milliseconds(16));
    }
    scheduler.advance(QtUserDefaults::kWriteDelay);
    state.counters["file_writes_per_step"] = benchmark::Counter(
        static_cast<double>(defaults->fileWrites() - writesBefore),
        benchmark::Counter::kAvgIterations);
  }
  desktop.serveDefaultsFrom(desktop.defaults());
  scheduler.shutdown();
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
