// Scoring a switcher's whole window list against a typed query, as the switcher does on every
// keystroke of the search. Target: 500 windows with a three-word query well under 1 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "models/SwitcherSearch.h"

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

}  // namespace
}  // namespace tarnwick
