// The window switcher's own work, on the main thread and in its capture tasks. Targets:
// - from the open request to the panel's content built, 200 windows, a warm list: under 16 ms of
//   CPU (the 85 ms presentation delay is virtual time here and costs nothing);
// - one search keystroke over 200 windows (filter, order, layout): well under 8 ms;
// - capturing one 1512 x 982 pixel window as its thumbnail: under 5 ms;
// - the peak memory of the thumbnails of 200 windows, with remembered snapshots (reported).

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScreenCapture.h"
#include "services/switcher/WindowSwitcher.h"

namespace tarnwick {
namespace {

constexpr int kApplications = 20;
constexpr int kWindowsEach = 10;

// A display with two desktops and 200 windows of 20 applications, a few on the other desktop or
// minimized.
void buildWorld(SimDesktop& desktop, double scale = 2) {
  SimDisplay display{1, {{0, 0}, {1512, 982}}, {{0, 0}, {1512, 950}}, scale};
  display.spaces = {{11}, {12}};
  desktop.addDisplay(display);
  for (int a = 0; a < kApplications; ++a) {
    SimApplication app;
    app.pid = 1000 + a;
    app.name = "App " + std::to_string(a);
    app.bundleIdentifier = "com.example.app" + std::to_string(a);
    for (int w = 0; w < kWindowsEach; ++w) {
      SimWindow window;
      window.number = static_cast<std::uint32_t>(10000 + a * 100 + w);
      window.title = app.name + " — quarterly report draft " + std::to_string(w);
      window.frame = {{20.0 * w + a, 15.0 * w}, {900 + 10.0 * w, 600}};
      window.minimized = w == 7;
      if (w == 8) window.spaces = {12};
      app.windows.push_back(window);
    }
    desktop.addApplication(app);
  }
  desktop.setFrontApplication(1000);
  desktop.setPointer({700, 400});
  desktop.setPermissions({.screenRecording = true});
}

// The benchmark's scheduler: the virtual clock of a ManualScheduler, but, while `dropsOffMain`
// is set, work for queues and the background is dropped, so that only the main thread's work
// (what the user waits for) is measured. Rescans and captures run on other threads in the
// program.
class MainOnlyScheduler final : public Scheduler {
 public:
  explicit MainOnlyScheduler(ManualScheduler& clock)
      : clock_(clock), background_(*this, clock.background()) {}

  TimePoint now() const override { return clock_.now(); }
  Executor& main() override { return clock_.main(); }
  Executor& queue(const std::string& label) override {
    auto& made = queues_[label];
    if (!made) made = std::make_unique<Dropping>(*this, clock_.queue(label));
    return *made;
  }
  Executor& background() override { return background_; }
  bool pause(Duration duration) override { return clock_.pause(duration); }
  bool isMainThread() const override { return clock_.isMainThread(); }
  void shutdown() override { clock_.shutdown(); }
  bool isShutDown() const override { return clock_.isShutDown(); }

  bool dropsOffMain = false;

 private:
  class Dropping final : public Executor {
   public:
    Dropping(MainOnlyScheduler& owner, Executor& target) : owner_(owner), target_(target) {}
    TaskHandle post(Task task) override {
      return owner_.dropsOffMain ? TaskHandle() : target_.post(std::move(task));
    }
    TaskHandle postAfter(Duration delay, Task task) override {
      return owner_.dropsOffMain ? TaskHandle() : target_.postAfter(delay, std::move(task));
    }
    TaskHandle postRepeating(Duration interval, Task task) override {
      return owner_.dropsOffMain ? TaskHandle() : target_.postRepeating(interval, std::move(task));
    }

   private:
    MainOnlyScheduler& owner_;
    Executor& target_;
  };

  ManualScheduler& clock_;
  Dropping background_;
  std::map<std::string, std::unique_ptr<Dropping>> queues_;
};

// Takes what it is given, as a panel whose widgets are the views' share of the work.
class CountingPanel final : public SwitcherPanel {
 public:
  void present(SwitcherOverlay overlay, const Rect& frame) override {
    items = overlay.items.size();
    frame_ = frame;
    visible_ = true;
  }
  void close() override { visible_ = false; }
  bool isVisible() const override { return visible_; }
  Rect frame() const override { return frame_; }
  bool contains(Point point) const override { return frame_.contains(point); }
  std::size_t items = 0;

 private:
  Rect frame_;
  bool visible_ = false;
};

class CountingPanels final : public SwitcherPanels {
 public:
  std::unique_ptr<SwitcherPanel> makeSwitcherPanel() override {
    auto made = std::make_unique<CountingPanel>();
    panel = made.get();
    return made;
  }
  std::unique_ptr<SelectedWindowPanel> makeSelectedWindowPanel() override { return nullptr; }
  double displayScale() const override { return 1; }
  double displayPixelDensity() const override { return 2; }
  CountingPanel* panel = nullptr;
};

Platform withScheduler(const Platform& p, Scheduler& scheduler) {
  return Platform{.scheduler = scheduler,
                  .events = p.events,
                  .defaults = p.defaults,
                  .lifecycle = p.lifecycle,
                  .loginItems = p.loginItems,
                  .applicationBundles = p.applicationBundles,
                  .applicationChooser = p.applicationChooser,
                  .accessibility = p.accessibility,
                  .screens = p.screens,
                  .process = p.process,
                  .frameworkStrings = p.frameworkStrings,
                  .pointerServices = p.pointerServices,
                  .kernel = p.kernel,
                  .deviceRegistry = p.deviceRegistry,
                  .hid = p.hid,
                  .eventTaps = p.eventTaps,
                  .permissions = p.permissions,
                  .windowServer = p.windowServer,
                  .workspace = p.workspace,
                  .pasteboard = p.pasteboard,
                  .images = p.images,
                  .files = p.files,
                  .screenCapture = p.screenCapture};
}

void BM_OpenToPanelContent(benchmark::State& state) {
  ManualScheduler clock;
  SimDesktop desktop(clock);
  buildWorld(desktop);
  MainOnlyScheduler scheduler(clock);
  const Platform platform = withScheduler(desktop.platform(), scheduler);
  WindowSwitcher switcher(platform);
  auto panels = std::make_shared<CountingPanels>();
  switcher.setPanels(panels);
  const Configuration config;
  // A warm list, as tracking keeps one while the front application is watched.
  switcher.inventory().track(true, 1000);
  clock.runUntilIdle();
  scheduler.dropsOffMain = true;
  std::size_t shown = 0;
  for (auto _ : state) {
    switcher.cycle(false, config, 1000, false);
    clock.advance(WindowSwitcher::kPresentationDelay);  // virtual: the presentation itself
    shown += panels->panel->items;
    switcher.dismiss();
  }
  state.counters["shown"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
  state.SetLabel("200 windows, thumbnails style, warm list");
}
BENCHMARK(BM_OpenToPanelContent)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  buildWorld(desktop);
  const WindowFocusHistory history(desktop.platform(), {});
  WindowInventory inventory(desktop.platform(), history, {});
  inventory.track(true, 1000);
  scheduler.runUntilIdle();
  SwitcherSession session;
  session.availableSize = {1512, 950};
  session.receive(inventory.windows());
  const std::string typed = "report 4";
  for (auto _ : state) {
    // A query typed one key at a time, and erased again: each key filters, orders and lays out.
    for (char key : typed) session.navigate(SwitcherCommand::type(std::string(1, key)));
    for (std::size_t i = 0; i < typed.size(); ++i) session.navigate(SwitcherCommand::erase());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * typed.size()));
  state.SetLabel("200 windows; time per item is one keystroke");
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// A 756 x 491 point window on a Retina display, a 1512 x 982 picture, captured at 640 x 416: the
// simulated window server draws a thumbnail at its own size.
void BM_CaptureThumbnail(benchmark::State& state) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  desktop.addDisplay({1, {{0, 0}, {1512, 982}}, {{0, 0}, {1512, 950}}, 2});
  SimApplication app{.pid = 10, .bundleIdentifier = "com.example.editor", .name = "Editor"};
  app.windows.push_back(
      {.number = 100, .title = "Quarterly report", .frame = {{0, 0}, {756, 491}}});
  desktop.addApplication(app);
  desktop.setPermissions({.screenRecording = true});
  ScreenCapture& capture = desktop.platform().screenCapture;
  const CapturableWindow window{100, 10, {{0, 0}, {756, 491}}, true};
  const CaptureConfiguration thumbnail{.width = 640, .height = 416};
  const bool repaint = state.range(0) == 1;
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (repaint) {
      state.PauseTiming();
      desktop.screenCapture().setPainter(nullptr);  // forgets the pictures kept
      state.ResumeTiming();
    }
    bytes += capture.captureWindow(window, thumbnail)->byteCount();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetLabel(repaint ? "painted at 640 x 416" : "640 x 416 kept from the last capture");
}
BENCHMARK(BM_CaptureThumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The thumbnails of 200 windows at the layout's tile size plus the remembered snapshots, at their
// peak: every window captured, and remembering on. (The display's density does not change the
// thumbnails' size; a plain one keeps the simulated windows' own pictures small.)
void BM_ThumbnailMemory(benchmark::State& state) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  buildWorld(desktop, 1);
  WindowSwitcher switcher(desktop.platform());
  switcher.setPanels(std::make_shared<CountingPanels>());
  switcher.previews().setRemembersWindows(true);
  const Configuration config;
  std::size_t peak = 0;
  Size tile;
  for (auto _ : state) {
    switcher.cycle(false, config, 1000, false);
    scheduler.advance(std::chrono::milliseconds(1500));
    tile = switcher.session()->layout.tile;
    std::size_t bytes = 0;
    for (const auto& [number, image] : switcher.previews().images()) bytes += image->byteCount();
    for (const auto& [target, image] : switcher.previews().recent().entries) {
      // Shared with a thumbnail: counted once.
      auto held = switcher.previews().images().find(target.id);
      if (held == switcher.previews().images().end() || held->second != image)
        bytes += image->byteCount();
    }
    peak = std::max(peak, bytes);
    switcher.dismiss();
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["thumbnails"] = static_cast<double>(switcher.previews().recent().entries.size());
  state.counters["tile_w"] = tile.width;
  state.counters["tile_h"] = tile.height;
}
BENCHMARK(BM_ThumbnailMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
