// Scoring a switcher's whole window list against a typed query, as the switcher does on every
// keystroke of the search. Targets: 500 windows with a three-word query well under 1 ms; with the
// titles folded once per list, as the switcher's session keeps them, under 100 us.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "models/switcher/SwitcherSearch.h"

namespace tarnwick {
namespace {

struct Window {
  std::string title;
  std::string app;
};

// 500 windows of plausible titles; one in five has accented or non-Latin text.
std::vector<Window> windows() {
  const char* apps[] = {"Safari", "Mail", "Notes", "Terminal", "Xcode", "Preview", "Finder", "Música"};
  const char* words[] = {"Project", "notes", "Quarterly", "report", "draft", "Inbox", "invoice",
                         "meeting", "agenda", "main.cpp", "Release", "plan", "budget", "photos"};
  const char* accented[] = {"Résumé", "Café menu", "Straße", "東京 trip", "naïve diff", "Ångström"};
  std::vector<Window> list;
  for (int i = 0; i < 500; ++i) {
    std::string title;
    for (int w = 0; w < 4; ++w) {
      if (w) title += ' ';
      title += words[(i * 7 + w * 3) % std::size(words)];
    }
    if (i % 5 == 0) title += std::string(" — ") + accented[i % std::size(accented)];
    title += ' ';
    title += std::to_string(i);
    list.push_back({title, apps[i % std::size(apps)]});
  }
  return list;
}

void BM_ScoreWindowList(benchmark::State& state) {
  const auto list = windows();
  const std::string query = state.range(0) == 0 ? "quarterly report draft" : "résumé café plan";
  std::int64_t matched = 0;
  for (auto _ : state) {
    // The switcher folds the typed text once per keystroke, then scores every window.
    const SwitcherSearch::Query prepared(query);
    for (const auto& window : list) {
      if (SwitcherSearch::score(prepared, window.title, window.app)) ++matched;
    }
  }
  benchmark::DoNotOptimize(matched);
  state.SetLabel(state.range(0) == 0 ? "500 windows, ASCII query" : "500 windows, accented query");
}
BENCHMARK(BM_ScoreWindowList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One keystroke of the open switcher: the list was folded when it arrived; each keystroke folds
// the query and scores the folded titles.
void BM_KeystrokeOverFoldedList(benchmark::State& state) {
  const auto list = windows();
  std::vector<SwitcherSearch::Subject> subjects;
  std::map<std::string, std::shared_ptr<const FoldedText>> apps;
  for (const auto& window : list) {
    auto& app = apps[window.app];
    if (!app) app = std::make_shared<const FoldedText>(foldText(window.app));
    subjects.emplace_back(window.title, app);
  }
  const std::string query = state.range(0) == 0 ? "quarterly report draft" : "résumé café plan";
  std::int64_t matched = 0;
  for (auto _ : state) {
    const SwitcherSearch::Query prepared(query);
    for (const auto& subject : subjects) {
      if (SwitcherSearch::score(prepared, subject)) ++matched;
    }
  }
  benchmark::DoNotOptimize(matched);
  state.SetLabel(state.range(0) == 0 ? "500 folded windows, ASCII query"
                                     : "500 folded windows, accented query");
}
BENCHMARK(BM_KeystrokeOverFoldedList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick
