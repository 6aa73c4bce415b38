// Memory over many openings of the panels: the whole program as the entry point builds it (the
// default desktop, the real scheduler and event loop, the desktop window), with keys typed into
// the stand-in for the screen as a person types them. Each iteration opens a panel and dismisses
// it: the switcher with Alt+Tab, waiting for its panel, then Escape; the clipboard picker with
// Win+V, then Escape in its search field. Reported: resident memory after the first tenth of the
// openings and at the end, and the growth between them. Target: after 1,000 openings within 2 MB
// of what it is after 100.
//
// A smoke run opens each panel a few times; the full count comes from the environment:
//   TARNWICK_SOAK_OPENINGS=1000 build/bench/bench_PanelSoakViewBench
// (each switcher opening waits for the 85 ms presentation delay: about 3 minutes in all).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/AppModel.h"
#include "app/TarnwickApp.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopWindow.h"
#include "program/TarnwickProgram.h"
#include "services/input/InputEngine.h"
#include "services/switcher/WindowSwitcher.h"
#include "support/EventLoopWaits.h"
#include "support/ProgramApplication.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/clipboard/ClipboardPickerView.h"

namespace tarnwick {
namespace {

using std::chrono::seconds;

int soakOpenings() {
  const char* count = std::getenv("TARNWICK_SOAK_OPENINGS");
  const int openings = count ? std::atoi(count) : 0;
  return openings > 0 ? openings : 10;
}

// Resident memory, and the bytes the allocator has handed out and not had back (which leaves out
// what it keeps for later).
double residentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}
double allocatedMB() { return static_cast<double>(::mallinfo2().uordblks) / 1048576.0; }

// The program on the shipped desktop, with the clipboard history on.
class Program {
 public:
  Program() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::startProgramApplication("panel-soak");
    program_ = std::make_unique<TarnwickProgram>(ProgramFiles{
        .scenario = TARNWICK_RESOURCE_DIR "/scenarios/default.json",
        .privacyPolicy = TARNWICK_RESOURCE_DIR "/privacy.html",
    });
    program_->launch();
    spinUntil([this] { return model().status() == EngineStatus::running; }, seconds(5));
    Configuration config = model().config();
    ClipboardOptions clipboard = config.clipboard();
    clipboard.enabled = true;
    config.setClipboard(clipboard);
    model().setConfig(config);
    spinFor(std::chrono::milliseconds(300));
  }
  ~Program() {
    program_->shutDown();
    program_.reset();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  AppModel& model() { return program_->app().model(); }

  // Alt+Tab until the panel shows, then Escape and Alt let go; whether it showed.
  bool openAndDismissSwitcher() {
    key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    key(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
    key(QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier);
    const SwitcherPanel* panel = nullptr;
    const bool shown = spinUntil(
        [&] {
          panel = model().engine().switcher().panel();
          return panel && panel->isVisible();
        },
        seconds(5));
    key(QEvent::KeyPress, Qt::Key_Escape, Qt::AltModifier);
    key(QEvent::KeyRelease, Qt::Key_Escape, Qt::AltModifier);
    key(QEvent::KeyRelease, Qt::Key_Alt);
    settle([&] { return !panel || !panel->isVisible(); });
    return shown;
  }

  // Win+V until the picker shows, then Escape in its search field; whether it showed.
  bool openAndDismissPicker() {
    key(QEvent::KeyPress, Qt::Key_Meta, Qt::MetaModifier);
    key(QEvent::KeyPress, Qt::Key_V, Qt::MetaModifier);
    key(QEvent::KeyRelease, Qt::Key_V, Qt::MetaModifier);
    key(QEvent::KeyRelease, Qt::Key_Meta);
    ClipboardPickerPanel* panel = nullptr;
    const bool shown =
        spinUntil([&] { return (panel = picker()) != nullptr && panel->view(); }, seconds(5));
    if (shown) {
      // The press dismisses the picker, which lets go of its view: the release finds none.
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&panel->view()->searchField(), &escape);
    }
    settle([&] { return picker() == nullptr; });
    return shown;
  }

 private:
  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, qtKey, modifiers);
    QApplication::sendEvent(program_->desktopWindow().screenView(), &event);
  }
  static ClipboardPickerPanel* picker() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* panel = dynamic_cast<ClipboardPickerPanel*>(widget); panel && panel->isVisible())
        return panel;
    }
    return nullptr;
  }
  // Until the panel has gone and what it let go of later has been deleted.
  template <typename Gone>
  static void settle(const Gone& gone) {
    spinUntil(gone, seconds(5));
    spinFor(std::chrono::milliseconds(20));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::unique_ptr<TarnwickProgram> program_;
};

// Opens and dismisses a panel once per iteration, in a program of its own.
template <typename Open>
void soak(benchmark::State& state, Open open) {
  Program program;
  const std::int64_t baselineAt = std::max<std::int64_t>(state.max_iterations / 10, 1);
  double residentBefore = 0;
  double allocatedBefore = 0;
  std::int64_t done = 0;
  for (auto _ : state) {
    if (!open(program)) {
      state.SkipWithError("the panel did not show");
      break;
    }
    if (++done == baselineAt) {
      residentBefore = residentMB();
      allocatedBefore = allocatedMB();
    }
  }
  const double residentAfter = residentMB();
  state.counters["openings"] = static_cast<double>(done);
  state.counters["rss_MB_at_tenth"] = residentBefore;
  state.counters["rss_MB_end"] = residentAfter;
  state.counters["rss_growth_MB"] = residentAfter - residentBefore;
  state.counters["heap_growth_MB"] = allocatedMB() - allocatedBefore;
  const double later = static_cast<double>(done - baselineAt);
  if (later > 0) state.counters["KB_per_opening"] = (residentAfter - residentBefore) * 1024 / later;
}

void BM_SwitcherOpenings(benchmark::State& state) {
  soak(state, [](Program& program) { return program.openAndDismissSwitcher(); });
}
BENCHMARK(BM_SwitcherOpenings)->Iterations(soakOpenings())->Unit(benchmark::kMillisecond);

void BM_PickerOpenings(benchmark::State& state) {
  soak(state, [](Program& program) { return program.openAndDismissPicker(); });
}
BENCHMARK(BM_PickerOpenings)->Iterations(soakOpenings())->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
