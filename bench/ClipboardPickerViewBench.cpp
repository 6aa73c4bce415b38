// The clipboard picker over a history of 500 entries, drawn on Qt's offscreen platform.
// Targets: opening the picker (panel, view, list, first paint) under 50 ms of CPU, the first
// opening of a process too; a search keystroke (filter 500 entries, refresh the list, repaint)
// under 8 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "PickerBenchWorld.h"
#include "ViewBenchSupport.h"
#include "platform/qt/QtImages.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/clipboard/ClipboardDatabase.h"
#include "services/clipboard/ClipboardHistory.h"
#include "services/clipboard/ClipboardPicker.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/clipboard/ClipboardPickerView.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"

namespace tarnwick {
using bench::application;
using bench::cpuSeconds;

namespace {

constexpr int kEntries = 500;

Data png(int n) {
  QImage image(80, 60, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((n * 37) % 360, 160, 220));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Data(bytes.begin(), bytes.end());
}

// A world with a history of 500 entries of every kind, listed and ready. Text copies are
// `textLength` characters long (their titles too).
struct PickerWorld : bench::PickerBenchWorld {
  explicit PickerWorld(std::size_t textLength = 60, bool prepared = false)
      : PickerBenchWorld(
            {{{0, 0}, {1440, 900}}, QRect(0, 0, 1440, 900)},
            [textLength](ClipboardDatabase& database) { fill(database, textLength); }, prepared) {}

  static void fill(ClipboardDatabase& database, std::size_t textLength) {
    const char* sources[] = {"com.example.Notes", "com.example.Mail", "", "com.example.Browser"};
    for (int n = 0; n < kEntries; ++n) {
      ClipboardPayload payload;
      std::string text = "Copied text number " + std::to_string(n) + " from the quarterly report";
      while (text.size() < textLength) text += " and the paragraphs that follow it";
      if (n % 10 == 3) {
        payload.items = {{{std::string(PasteboardType::png), png(n)}}};
      } else if (n % 10 == 7) {
        const std::string link = "https://example.com/page/" + std::to_string(n);
        payload.items = {{{std::string(PasteboardType::url), Data(link.begin(), link.end())}}};
      } else {
        payload.items = {{{std::string(PasteboardType::string), Data(text.begin(), text.end())}}};
      }
      database.save(payload, sources[n % 4], kEntries);
    }
  }
};

void report(benchmark::State& state, std::vector<double> seconds, const char* name) {
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty()) return;
  const auto at = [&](double share) { return seconds[static_cast<std::size_t>(share * (seconds.size() - 1))] * 1e3; };
  state.counters[std::string(name) + "_median_ms"] = at(0.5);
  state.counters[std::string(name) + "_p90_ms"] = at(0.9);
}

void BM_OpenPickerWith500Entries(benchmark::State& state) {
  PickerWorld world;
  std::vector<double> cpu;
  for (auto _ : state) {
    const double start = cpuSeconds();
    world.picker->show(false, nullptr);
    QCoreApplication::processEvents();  // exposes the window
    world.panel->repaint();  // lays out and draws the panel, its list and the visible rows
    const double used = cpuSeconds() - start;
    state.SetIterationTime(used);
    cpu.push_back(used);
    state.PauseTiming();
    world.picker->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  report(state, cpu, "cpu");
  state.SetLabel("CPU time: show, lay out, first paint");
}
BENCHMARK(BM_OpenPickerWith500Entries)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first opening of a process: unless the panel was prepared ahead (range 1), as the program
// does on the event loop's first turn, it makes the window and loads the fonts, symbols and
// styles it draws with. Only a process's first opening is cold: run each alone, as in
//   bench_ClipboardPickerViewBench --benchmark_filter='BM_FirstOpening/0' (then /1).
void BM_FirstOpening(benchmark::State& state) {
  PickerWorld world(60, state.range(0) != 0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    world.picker->show(false, nullptr);
    QCoreApplication::processEvents();  // exposes the window
    world.panel->repaint();             // lays out and draws the panel, its list and rows
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    state.counters["cpu_ms"] = (cpuSeconds() - cpuStart) * 1e3;
  }
  state.SetLabel(state.range(0) != 0 ? "wall time, panel prepared ahead" : "wall time, cold");
}
BENCHMARK(BM_FirstOpening)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeOver500Entries(benchmark::State& state) {
  PickerWorld world(static_cast<std::size_t>(state.range(0)));
  world.picker->show(false, nullptr);
  QCoreApplication::processEvents();  // the window is exposed: repaints really draw
  world.panel->repaint();
  QLineEdit& search = world.panel->view()->searchField();
  const std::string query = "quarterly 4";
  std::vector<double> wall, filtering, painting;
  std::size_t typed = 0;
  for (auto _ : state) {
    // Type the query one character at a time, then start again.
    const QString text = QString::fromStdString(query.substr(0, typed % query.size() + 1));
    const auto start = std::chrono::steady_clock::now();
    search.setText(text);  // filters, refreshes the list and the footer
    const auto filtered = std::chrono::steady_clock::now();
    world.panel->repaint();
    const auto painted = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = painted - start;
    state.SetIterationTime(elapsed.count());
    wall.push_back(elapsed.count());
    filtering.push_back(std::chrono::duration<double>(filtered - start).count());
    painting.push_back(std::chrono::duration<double>(painted - filtered).count());
    ++typed;
  }
  report(state, filtering, "filter");
  report(state, painting, "paint");
  report(state, wall, "wall");
  state.SetLabel("filter 500 entries of " + std::to_string(state.range(0)) + "-character texts, refresh the list, repaint");
}
// Short copies, and long ones (a copied page of text is its own title).
BENCHMARK(BM_SearchKeystrokeOver500Entries)->Arg(60)->Arg(4096)->Arg(65536)->Iterations(200)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
