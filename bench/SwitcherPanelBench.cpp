// The switcher panel's share of opening and searching, on the offscreen platform. Targets (with the
// switcher logic's own share): the content of a panel of 200 windows built and painted within
// 16 ms of CPU from the open request; one search keystroke over 200 windows, re-filter and
// repaint, within 8 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "desktop/SimApplicationIcons.h"
#include "platform/runtime/ManualScheduler.h"
#include "views/SwitcherViewSupport.h"
#include "views/kit/Fonts.h"
#include "views/switcher/SwitcherOverlayView.h"
#include "views/switcher/ThumbnailScaler.h"
#include "views/switcher/WindowEntry.h"

#include "ViewBenchSupport.h"

namespace tarnwick {
namespace {

using namespace viewtest;

// Paints the view and its cards as the window system would, into an image of its size.
void paint(QWidget& view, QImage& target) {
  if (target.size() != view.size()) {
    target = QImage(view.size(), QImage::Format_ARGB32_Premultiplied);
  }
  target.fill(Qt::transparent);
  QPainter painter(&target);
  view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

// Remembered snapshots (640 by 420 at most) of the first `count` windows, as the previews hand
// them to a switcher that opens before its first captures.
WindowImages rememberedSnapshots(const std::vector<SwitchWindow>& windows, std::size_t count) {
  return sampleThumbnails(std::vector<SwitchWindow>(windows.begin(), windows.begin() + static_cast<std::ptrdiff_t>(count)),
                          {320, 210});
}

// Opening: a new view (as the panel makes one per opening) shows 200 windows, built and painted
// once, on the main thread. Range: how many windows already have a thumbnail, a remembered
// snapshot: none, the 48 the previews keep at most, or (beyond what happens) all of them.
void BM_PanelContentFor200Windows(benchmark::State& state) {
  bench::application();
  const SimApplicationIcons icons;
  const auto windows = sampleWindows(200);
  FakeThumbnails thumbnails;
  const SwitcherOverlay overlay = sampleOverlay(windows, SwitcherStyle::thumbnails, "", 1, false, &thumbnails);
  thumbnails.set(rememberedSnapshots(windows, static_cast<std::size_t>(state.range(0))));
  ManualScheduler scheduler;  // its background work (the large thumbnails) is left undone here
  QImage target;
  for (auto _ : state) {
    ThumbnailScaler scaler(scheduler);  // a new one each time: nothing kept from the last opening
    SwitcherOverlayView view(&scaler);
    view.setApplicationIcon([&icons](const RunningApplication& app) { return icons.icon(app); });
    view.setOverlay(overlay);
    paint(view, target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_PanelContentFor200Windows)->Arg(0)->Arg(48)->Arg(200)->Unit(benchmark::kMillisecond);

// Opening as above with 48 remembered snapshots, until every card shows its thumbnail scaled well.
// The program scales them on background threads while the main thread goes on; here all of it
// runs on this thread, so this is the whole work.
void BM_PanelThumbnailsSharp200(benchmark::State& state) {
  bench::application();
  const SimApplicationIcons icons;
  const auto windows = sampleWindows(200);
  FakeThumbnails thumbnails;
  const SwitcherOverlay overlay = sampleOverlay(windows, SwitcherStyle::thumbnails, "", 1, false, &thumbnails);
  thumbnails.set(rememberedSnapshots(windows, 48));
  ManualScheduler scheduler;
  QImage target;
  for (auto _ : state) {
    ThumbnailScaler scaler(scheduler);  // a new one each time: nothing kept from the last opening
    SwitcherOverlayView view(&scaler);
    view.setApplicationIcon([&icons](const RunningApplication& app) { return icons.icon(app); });
    view.setOverlay(overlay);
    paint(view, target);
    scheduler.runUntilIdle();
    paint(view, target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_PanelThumbnailsSharp200)->Unit(benchmark::kMillisecond);

// One keystroke of a search over 200 windows: score the list, lay out the matches, show the new
// overlay in the open view and repaint it. The query grows one letter at a time and starts over.
void BM_SearchKeystroke200(benchmark::State& state) {
  bench::application();
  const SimApplicationIcons icons;
  const auto windows = sampleWindows(200);
  FakeThumbnails thumbnails;
  thumbnails.set(sampleThumbnails(windows, {320, 210}));
  ManualScheduler scheduler;
  ThumbnailScaler scaler(scheduler);
  SwitcherOverlayView view(&scaler);
  view.setApplicationIcon([&icons](const RunningApplication& app) { return icons.icon(app); });
  view.setOverlay(sampleOverlay(windows, SwitcherStyle::thumbnails, "", 1, false, &thumbnails));
  QImage target;
  paint(view, target);
  scheduler.runUntilIdle();
  const std::string typed = "shopping";
  std::size_t length = 0;
  for (auto _ : state) {
    length = length % typed.size() + 1;
    view.setOverlay(sampleOverlay(windows, SwitcherStyle::thumbnails, typed.substr(0, length), 0, false, &thumbnails));
    paint(view, target);
    benchmark::DoNotOptimize(target.constBits());
    // Between keystrokes the background scales what the new card sizes need.
    state.PauseTiming();
    scheduler.runUntilIdle();
    paint(view, target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SearchKeystroke200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
