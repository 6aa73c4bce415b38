// The key-mapping page over a configuration with 30 application profiles of 20 rules each, drawn
// on Qt's offscreen platform, in the scope of one of those applications (its 20 rules and the 24
// it inherits). Targets: opening the page (build, read the configuration in effect, lay out,
// first paint) under 100 ms of CPU; a search keystroke (filter the rules, lay out, repaint)
// under 16 ms. The page sits in a scroll area the size of the settings window's page area, as
// the window shows it: a repaint draws what is in view.

#include <benchmark/benchmark.h>

#include <time.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyleFactory>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ViewBenchSupport.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"
#include "views/pages/MappingSettings.h"

namespace tarnwick {
using bench::application;
using bench::cpuSeconds;

namespace {

constexpr int kProfiles = 30;
constexpr int kRulesPerProfile = 20;
// The settings window at its smallest (815 by 595) less its sidebar.
constexpr int kAreaWidth = 616;
constexpr int kAreaHeight = 595;

std::string bundle(int n) { return "com.example.App" + std::to_string(n); }

// The presets for all apps, and 30 applications with 20 rules of their own each.
Configuration manyProfiles() {
  Configuration config;
  for (int app = 0; app < kProfiles; ++app) {
    AppKeyboardProfile profile;
    for (int n = 0; n < kRulesPerProfile; ++n) {
      const auto key = static_cast<std::uint16_t>(n);
      profile.rules.push_back(
          {.id = bundle(app) + ".rule" + std::to_string(n),
           .title = "Action " + std::to_string(n) + " of app " + std::to_string(app),
           .input = {key, Modifiers{Modifiers::control, Modifiers::option}},
           .output = Shortcut{key, Modifiers{Modifiers::command, Modifiers::shift}}});
    }
    config.setProfile({bundle(app), std::nullopt}, profile);
  }
  return config;
}

MappingPageInputs inputs(const Configuration& config) {
  const KeyboardScope scope{bundle(kProfiles / 2), std::nullopt};
  return {.config = config,
          .scope = scope,
          .selected = config.keyboardConfiguration(scope.app, scope.kind),
          .inputKeycaps = KeyboardKeycaps::mac};
}

// The page in its scroll area, shown.
struct PageWindow {
  PageWindow() {
    area.setWidgetResizable(true);
    area.resize(kAreaWidth, kAreaHeight);
    area.setWidget(page);
  }

  void show(const Configuration& config) {
    page->present(inputs(config));
    area.show();
    QCoreApplication::processEvents();  // exposes the window
    area.repaint();                     // lays out and draws what is in view
  }

  QScrollArea area;
  MappingSettings* page = new MappingSettings(
      MappingSettings::Actions{.write = [](Configuration) {},
                               .caption = [](const KeyboardScope&) { return std::string(); },
                               .newRuleID = [] { return std::string("new"); }},
      nullptr);
};

void report(benchmark::State& state, std::vector<double> seconds, const char* name) {
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty()) return;
  const auto at = [&](double share) {
    return seconds[static_cast<std::size_t>(share * static_cast<double>(seconds.size() - 1))] * 1e3;
  };
  state.counters[std::string(name) + "_median_ms"] = at(0.5);
  state.counters[std::string(name) + "_p90_ms"] = at(0.9);
}

void BM_OpenMappingPageWith30Profiles(benchmark::State& state) {
  application();
  const Configuration config = manyProfiles();
  std::vector<double> cpu;
  for (auto _ : state) {
    const double start = cpuSeconds();
    auto window = std::make_unique<PageWindow>();
    window->show(config);
    const double used = cpuSeconds() - start;
    state.SetIterationTime(used);
    cpu.push_back(used);
    state.PauseTiming();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  report(state, cpu, "cpu");
  state.SetLabel("CPU time: build, read the scope, lay out, first paint; 44 rules listed");
}
BENCHMARK(BM_OpenMappingPageWith30Profiles)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeOnMappingPage(benchmark::State& state) {
  application();
  const Configuration config = manyProfiles();
  PageWindow window;
  window.show(config);
  QLineEdit& search = *window.page->searchField();
  const std::string query = "ctrl + option + a";
  std::vector<double> filtering, painting, cpu;
  std::size_t typed = 0;
  for (auto _ : state) {
    // Type the query one character at a time, then start again.
    const QString text = QString::fromStdString(query.substr(0, typed % query.size() + 1));
    const double start = cpuSeconds();
    search.setText(text);
    const double filtered = cpuSeconds();
    window.area.repaint();
    const double painted = cpuSeconds();
    state.SetIterationTime(painted - start);
    cpu.push_back(painted - start);
    filtering.push_back(filtered - start);
    painting.push_back(painted - filtered);
    ++typed;
  }
  report(state, filtering, "filter");
  report(state, painting, "paint");
  report(state, cpu, "cpu");
  state.SetLabel("CPU time: filter 44 rules, lay out, repaint what is in view");
}
BENCHMARK(BM_SearchKeystrokeOnMappingPage)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
