// What a change made on the settings window costs the whole program: the program built as the
// entry point builds it (the real scheduler and Qt's event loop, the settings window, the desktop
// window with the status item, the real settings file in a home of the benchmark's own), driven
// through the real controls of its pages as a person's mouse and keyboard would.
//
// - BM_SliderDrag: a drag of the mouse page's tracking-speed slider, 20 steps 16 ms apart, each
//   moving the knob one position, while the program tunes the mouse (on an accelerated curve).
// - BM_SwitchClick: 20 clicks 16 ms apart on a feature's switch: the Overview's card of Mouse
//   (page:0) or the mouse page's own "Enable Mouse" (page:2).
// - BM_TypedShortcut: a shortcut typed into the mapping page's search key by key and erased,
//   20 keys 16 ms apart.
// - BM_ShortcutInRuleEditor: a shortcut typed into the shortcut picker of the mapping page's rule
//   editor, opened on "Add mapping": from the name field, Tab to each control of the input picker,
//   Space to turn Control, Option and Shift on, and the key's letter typed into its key menu, 9
//   keys 16 ms apart. The picker records no key presses: a keyboard composes the chord this way.
//
// Reported per step (a move, a click, a key): the main thread's CPU time in all, from the first
// step until the settings file has been quiet for longer than its write delay (the steps, the
// replies from the queues, the layouts and paints they cause, the loop's own turns); and the
// settings file's writes per 20 steps (FileUserDefaults::fileWrites), the pointer journal's flushes
// included. Each iteration is one gesture (20 steps, the rule editor's 9); its time is the CPU time
// of the gesture.

#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/AppModel.h"
#include "app/TarnwickApp.h"
#include "desktop/DesktopWindow.h"
#include "platform/defaults/FileUserDefaults.h"
#include "platform/qt/QtFileLocations.h"
#include "program/TarnwickProgram.h"
#include "support/EventLoopWaits.h"
#include "support/ProgramApplication.h"
#include "views/app/SettingsWindow.h"
#include "views/app/TarnwickScenes.h"
#include "views/kit/Toggle.h"
#include "views/pages/MappingSettings.h"
#include "views/pages/MouseSettings.h"
#include "views/pages/RuleEditor.h"
#include "views/settings/ContentView.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

constexpr int kSteps = 20;
constexpr int kStepMs = 16;
// Longer than the settings file's write delay: once the file has been quiet this long, the last
// step is on disk.
constexpr milliseconds kQuiet =
    std::chrono::duration_cast<milliseconds>(FileUserDefaults::kWriteDelay) + milliseconds(250);

double mainThreadSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool exposed(QWidget* window) {
  return window && window->windowHandle() && window->windowHandle()->isExposed();
}

void sendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

void click(QWidget& widget) {
  const QPoint centre = widget.rect().center();
  sendMouse(widget, QEvent::MouseButtonPress, centre, Qt::LeftButton);
  sendMouse(widget, QEvent::MouseButtonRelease, centre, {});
}

// The centre of the slider's knob at `value`, as the style places it.
QPoint knobAt(const QSlider& slider, int value) {
  const int length = slider.style()->pixelMetric(QStyle::PM_SliderLength, nullptr, &slider);
  const int x = QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), value,
                                                slider.width() - length);
  return {x + length / 2, slider.height() / 2};
}

// The program on its shipped desktop and settings, both windows on screen, the settings window on
// `section`.
class ProgramBench {
 public:
  explicit ProgramBench(Section section) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::startProgramApplication("program-settings-bench");
    // Each program starts on the shipped settings, whatever the one before it changed.
    std::filesystem::remove(QtFileLocations::userDefaultsFile(TarnwickProgram::kDomain));
    program_ = std::make_unique<TarnwickProgram>(ProgramFiles{
        .scenario = TARNWICK_RESOURCE_DIR "/scenarios/default.json",
        .privacyPolicy = TARNWICK_RESOURCE_DIR "/privacy.html",
    });
    program_->launch();
    spinUntil([&] {
      return exposed(&program_->desktopWindow()) && exposed(program_->scenes().settingsWindow());
    });
    model().setPage(section);
    quiet_.setSingleShot(true);
    quiet_.setInterval(static_cast<int>(kQuiet.count()));
    written_ = program_->defaults().onWritten([this](bool) { quiet_.start(); });
  }
  ~ProgramBench() {
    written_.reset();
    program_->shutDown();
    program_.reset();
  }

  AppModel& model() { return program_->app().model(); }
  QWidget* page() {
    SettingsWindow* window = program_->scenes().settingsWindow();
    return exposed(window) ? window->content()->page() : nullptr;
  }

  // Lets the loop turn until the settings file has been quiet, outside the measured time.
  void settle() {
    QEventLoop loop;
    QObject::connect(&quiet_, &QTimer::timeout, &loop, &QEventLoop::quit);
    quiet_.start();
    loop.exec();
  }

  // Runs `step` `steps` times, kStepMs apart, on the event loop, then lets the loop turn until
  // the settings file has been quiet; counts the main thread's time and the file's writes.
  void gesture(benchmark::State& state, const std::function<void(int)>& step, int steps = kSteps) {
    const std::size_t writesBefore = program_->defaults().fileWrites();
    const double begin = mainThreadSeconds();
    QEventLoop loop;
    QTimer ticks;
    int done = 0;
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
      step(done);
      if (++done == steps) {
        ticks.stop();
        quiet_.start();
      }
    });
    QObject::connect(&quiet_, &QTimer::timeout, &loop, &QEventLoop::quit);
    ticks.start(kStepMs);
    loop.exec();
    const double seconds = mainThreadSeconds() - begin;
    state.SetIterationTime(seconds);
    seconds_ += seconds;
    writes_ += program_->defaults().fileWrites() - writesBefore;
    steps_ += steps;
  }

  void report(benchmark::State& state) const {
    if (steps_ == 0) return;
    state.counters["main_thread_ms_per_step"] = seconds_ / steps_ * 1e3;
    state.counters["file_writes_per_20_steps"] = static_cast<double>(writes_) / steps_ * kSteps;
  }

 private:
  std::unique_ptr<TarnwickProgram> program_;
  QTimer quiet_;
  Subscription written_;
  double seconds_ = 0;
  std::size_t writes_ = 0;
  int steps_ = 0;
};

void BM_SliderDrag(benchmark::State& state) {
  ProgramBench bench(Section::mouse);
  // A mouse the program tunes: its options on, on an accelerated curve.
  Configuration config = bench.model().config();
  MouseOptions options = config.mouse();
  options.enabled = true;
  options.pointerMode = PointerMode::accelerated;
  config.setMouse(options);
  bench.model().setConfig(config);
  auto* page = dynamic_cast<MouseSettings*>(bench.page());
  if (!page) return state.SkipWithError("no mouse page on screen");
  page->showTab(MouseTab::pointer);
  QSlider& slider = *page->speedSlider();
  if (!spinUntil([&] { return slider.isVisible() && bench.model().pointerStatus().has_value(); }))
    return state.SkipWithError("the mouse is not tuned");
  bench.settle();

  int missed = 0;
  for (auto _ : state) {
    // One position further at each step, back and forth along the slider.
    int value = slider.value();
    int direction = value == slider.maximum() ? -1 : 1;
    bench.gesture(state, [&](int step) {
      if (step == 0) sendMouse(slider, QEvent::MouseButtonPress, knobAt(slider, value), Qt::LeftButton);
      if (value + direction < slider.minimum() || value + direction > slider.maximum())
        direction = -direction;
      value += direction;
      sendMouse(slider, QEvent::MouseMove, knobAt(slider, value), Qt::LeftButton);
      if (slider.value() != value) ++missed;
      if (step == kSteps - 1) sendMouse(slider, QEvent::MouseButtonRelease, knobAt(slider, value), {});
    });
  }
  if (missed > 0) return state.SkipWithError("the slider did not follow the drag");
  bench.report(state);
}
BENCHMARK(BM_SliderDrag)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The Mouse feature's switch: its card on the Overview, or the mouse page's own.
Toggle* mouseSwitch(QWidget& page) {
  for (Toggle* toggle : page.findChildren<Toggle*>()) {
    if (toggle->accessibleName() == "Enable Mouse" && toggle->isVisible()) return toggle;
  }
  return nullptr;
}

void BM_SwitchClick(benchmark::State& state) {
  ProgramBench bench(static_cast<Section>(state.range(0)));
  Toggle* toggle = bench.page() ? mouseSwitch(*bench.page()) : nullptr;
  if (!toggle) return state.SkipWithError("no switch on screen");
  bench.settle();

  bool was = toggle->isChecked();
  int missed = 0;
  for (auto _ : state) {
    bench.gesture(state, [&](int) {
      click(*toggle);
      if (toggle->isChecked() == was) ++missed;
      was = toggle->isChecked();
    });
  }
  if (missed > 0) return state.SkipWithError("the switch did not follow the clicks");
  bench.report(state);
}
BENCHMARK(BM_SwitchClick)
    ->ArgName("page")
    ->Arg(static_cast<int>(Section::overview))
    ->Arg(static_cast<int>(Section::mouse))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_TypedShortcut(benchmark::State& state) {
  ProgramBench bench(Section::mappings);
  auto* page = dynamic_cast<MappingSettings*>(bench.page());
  if (!page) return state.SkipWithError("no mapping page on screen");
  QLineEdit& search = *page->searchField();
  bench.settle();

  int missed = 0;

  // Ten keys typed, ten erased: the query grows and shrinks by a key at each step.
  const QString typed = QStringLiteral("ctrl+alt+x");
  static_assert(kSteps == 20);
  for (auto _ : state) {
    bench.gesture(state, [&](int step) {
      const bool typing = step < typed.size();
      QKeyEvent key(QEvent::KeyPress, typing ? Qt::Key_unknown : Qt::Key_Backspace, Qt::NoModifier,
                    typing ? typed.mid(step, 1) : QString());
      QApplication::sendEvent(&search, &key);
      const qsizetype length = typing ? step + 1 : kSteps - step - 1;
      if (search.text() != typed.left(length)) ++missed;
    });
  }
  if (missed > 0) return state.SkipWithError("the search did not take the keys");
  bench.report(state);
}
BENCHMARK(BM_TypedShortcut)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One key pressed and released on the widget with the keyboard focus, as the keyboard sends it.
void typeKey(int key, const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(focus, &press);
  // The press may have moved the focus: the release goes where the keyboard's focus is now.
  if (QWidget* now = QApplication::focusWidget()) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(now, &release);
  }
}

void BM_ShortcutInRuleEditor(benchmark::State& state) {
  ProgramBench bench(Section::mappings);
  auto* page = dynamic_cast<MappingSettings*>(bench.page());
  if (!page) return state.SkipWithError("no mapping page on screen");
  bench.settle();

  // Control, Option and Shift with X, from the name field.
  struct Key {
    int key;
    QString text;
  };
  const Key tab{Qt::Key_Tab, QStringLiteral("\t")};
  const Key space{Qt::Key_Space, QStringLiteral(" ")};
  const std::vector<Key> keys{tab, space, tab, space, tab, space, tab, tab,
                              {Qt::Key_X, QStringLiteral("x")}};
  constexpr std::uint16_t kKeyX = 7;
  const Shortcut typed{kKeyX, Modifiers{Modifiers::control, Modifiers::option, Modifiers::shift}};

  for (auto _ : state) {
    page->addMapping();
    RuleEditor* editor = page->editor();
    if (!editor || !spinUntil([&] { return exposed(editor); }))
      return state.SkipWithError("no rule editor on screen");
    editor->activateWindow();
    editor->nameField()->setFocus(Qt::OtherFocusReason);
    if (!spinUntil([&] { return editor->nameField()->hasFocus(); }))
      return state.SkipWithError("the name field takes no keys");
    bench.settle();

    bench.gesture(
        state, [&](int step) { typeKey(keys[step].key, keys[step].text); },
        static_cast<int>(keys.size()));
    const bool composed = editor->draft().input == typed;
    editor->reject();
    bench.settle();
    if (!composed) return state.SkipWithError("the picker did not take the keys");
  }
  bench.report(state);
}
BENCHMARK(BM_ShortcutInRuleEditor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
