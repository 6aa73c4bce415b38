// The main thread's share of capturing one copy from this machine's clipboard: everything the
// capture read asks of Qt's clipboard, which lives on the main thread. Measured where it runs
// (on the main thread itself), as process CPU time, so a queue's waiting is left out.

#include <benchmark/benchmark.h>
#include <time.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "platform/qt/QtPasteboard.h"
#include "platform/qt/QtScheduler.h"
#include "services/clipboard/ClipboardPasteboard.h"

namespace tarnwick {
namespace {

QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Another program copies `count` files, with their names as text, as a file manager does.
void copyFiles(QClipboard& clipboard, int count) {
  QList<QUrl> urls;
  QStringList names;
  for (int i = 0; i < count; ++i) {
    const QString path = QStringLiteral("/home/ada/Pictures/Holiday 2024/IMG_%1 (edited).jpeg")
                             .arg(i, 5, 10, QChar('0'));
    urls.push_back(QUrl::fromLocalFile(path));
    names.push_back(path);
  }
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  mime->setText(names.join('\n'));
  clipboard.setMimeData(mime);
}

void BM_CaptureCopiedFiles(benchmark::State& state) {
  application();
  QtScheduler scheduler;
  QClipboard& clipboard = *QGuiApplication::clipboard();
  QtPasteboard board(scheduler, clipboard);
  copyFiles(clipboard, static_cast<int>(state.range(0)));
  QCoreApplication::processEvents();

  std::size_t items = 0;
  for (auto _ : state) {
    const double start = cpuSeconds();
    const auto capture = ClipboardPasteboard::read(board, board.changeCount(), std::nullopt, {});
    state.SetIterationTime(cpuSeconds() - start);
    items = capture ? capture->payload.items.size() : 0;
    benchmark::DoNotOptimize(capture);
  }
  if (items != static_cast<std::size_t>(state.range(0)))
    state.SkipWithError("the copy was not read whole");
  state.counters["items"] = static_cast<double>(items);
  scheduler.shutdown();
}
BENCHMARK(BM_CaptureCopiedFiles)
    ->Arg(1)
    ->Arg(64)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// For comparison: the same types and data read one call at a time, as a pasteboard without a
// snapshot of its own gives them (each call a visit to the main thread from the queue).
void BM_ReadCopiedFilesFormatByFormat(benchmark::State& state) {
  application();
  QtScheduler scheduler;
  QClipboard& clipboard = *QGuiApplication::clipboard();
  QtPasteboard board(scheduler, clipboard);
  copyFiles(clipboard, static_cast<int>(state.range(0)));
  QCoreApplication::processEvents();

  PasteboardSnapshotRequest request;
  request.dataTypes.assign(ClipboardPayload::supported.begin(), ClipboardPayload::supported.end());
  for (auto _ : state) {
    const double start = cpuSeconds();
    const PasteboardSnapshot taken = board.Pasteboard::snapshot(request);
    state.SetIterationTime(cpuSeconds() - start);
    benchmark::DoNotOptimize(taken);
  }
  scheduler.shutdown();
}
BENCHMARK(BM_ReadCopiedFilesFormatByFormat)
    ->Arg(64)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
