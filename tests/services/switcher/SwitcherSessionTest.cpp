#include "services/switcher/SwitcherSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

// "<prefix><n>", built by appending: GCC 12 warns wrongly about "text" + std::string.
std::string numbered(std::string prefix, int n) {
  prefix.append(std::to_string(n));
  return prefix;
}

// A listed window of application `pid` named after it, with a fresh id, 600 by 400 at (x, 100).
SwitchWindow window(std::string title, std::int32_t pid = 10, double x = 100) {
  SwitchWindow made;
  made.id = Uuid::random();
  made.app.pid = pid;
  made.app.localizedName = numbered("App", pid);
  made.windowTitle = std::move(title);
  made.frame = Rect{{x, 100}, {600, 400}};
  return made;
}

SwitchWindow focused(SwitchWindow w) {
  w.focused = true;
  return w;
}

std::vector<std::string> titles(const std::vector<SwitchWindow>& windows) {
  std::vector<std::string> list;
  for (const SwitchWindow& w : windows) list.push_back(w.windowTitle);
  return list;
}

// A session on one 1440 by 900 display, as the switcher opens one.
SwitcherSession session(SwitcherOptions options = {}) {
  SwitcherSession made;
  made.options = options;
  made.display = {{0, 0}, {1440, 900}};
  made.availableSize = {1440, 875};
  return made;
}

std::string selectedTitle(const SwitcherSession& s) {
  return s.selected() ? s.selected()->windowTitle : "(none)";
}

TEST(SwitcherSessionTest, StartsBehindTheFocusedWindowOrAtTheLastOrFirst) {
  struct Case {
    const char* name;
    bool firstFocused;
    int count;
    bool reversed;
    bool browse;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"plain, focused first", true, 3, false, false, 1},
      {"plain, nothing focused", false, 3, false, false, 0},
      {"the one focused window", true, 1, false, false, 0},
      {"reversed", true, 3, true, false, 2},
      {"browse", true, 3, false, true, 0},
      {"empty", false, 0, true, false, 0},
  };
  for (const Case& c : cases) {
    SwitcherSession s = session();
    s.reversed = c.reversed;
    s.browse = c.browse;
    std::vector<SwitchWindow> list;
    for (int i = 0; i < c.count; ++i) list.push_back(window(numbered("W", i)));
    if (c.firstFocused && !list.empty()) list.front().focused = true;
    s.receive(list);
    EXPECT_TRUE(s.ready);
    EXPECT_EQ(s.index, c.expected) << c.name;
  }
}

TEST(SwitcherSessionTest, CommandsBeforeTheFirstListAreReplayedInOrder) {
  SwitcherSession s = session();
  s.navigate(SwitcherCommand::next());
  s.navigate(SwitcherCommand::next());
  s.navigate(SwitcherCommand::type("ma"));
  EXPECT_EQ(s.pending.size(), 3u);
  EXPECT_EQ(s.index, 0);

  s.receive({focused(window("Notes")), window("Inbox"), window("Main menu"), window("Manual")});
  EXPECT_TRUE(s.pending.empty());
  EXPECT_EQ(s.query, "ma");
  // The steps moved from 1 to 3 first; the letters then chose the best match.
  EXPECT_EQ(titles(s.matches), (std::vector<std::string>{"Main menu", "Manual"}));
  EXPECT_EQ(s.index, 0);
}

TEST(SwitcherSessionTest, StepsBeforeTheFirstListLandWhereTheyWouldHave) {
  SwitcherSession s = session();
  s.navigate(SwitcherCommand::next());
  s.navigate(SwitcherCommand::next());
  s.receive({focused(window("A")), window("B"), window("C"), window("D")});
  EXPECT_EQ(selectedTitle(s), "D");
}

TEST(SwitcherSessionTest, ARefreshKeepsTheSessionOrderAndAppendsNewWindows) {
  SwitcherSession s = session();
  const SwitchWindow a = window("A"), b = window("B"), c = window("C"), d = window("D");
  s.receive({a, b, c});
  s.navigate(SwitcherCommand::next());  // B
  s.receive({d, c, b, a});
  EXPECT_EQ(titles(s.windows), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(selectedTitle(s), "B");
}

TEST(SwitcherSessionTest, ARefreshThatDropsTheSelectionMovesToTheNearestWindowStillListed) {
  const SwitchWindow a = window("A"), b = window("B"), c = window("C"), d = window("D");
  struct Case {
    const char* name;
    std::vector<SwitchWindow> refreshed;
    std::string expected;
  };
  const Case cases[] = {
      {"the next one after it", {a, d}, "D"},
      {"else the nearest before it", {a}, "A"},
      {"else the first", {window("E")}, "E"},
  };
  for (const Case& k : cases) {
    SwitcherSession s = session();
    s.receive({a, b, c, d});
    s.index = 1;  // B
    s.receive(k.refreshed);
    EXPECT_EQ(selectedTitle(s), k.expected) << k.name;
  }
}

TEST(SwitcherSessionTest, TheQueryTakesAtMost120CharactersAndCommandsWhole) {
  SwitcherSession s = session();
  s.receive({window("A")});
  s.navigate(SwitcherCommand::type(std::string(118, 'x')));
  s.navigate(SwitcherCommand::type("abc"));
  EXPECT_EQ(s.query.size(), 118u) << "a command that does not fit whole is ignored";
  s.navigate(SwitcherCommand::type("e\u0301\U0001F1EB\U0001F1F7"));  // two characters, eleven bytes
  EXPECT_EQ(s.query.size(), 129u);
  s.navigate(SwitcherCommand::type("z"));
  EXPECT_EQ(s.query.size(), 129u);
  s.navigate(SwitcherCommand::erase());
  EXPECT_EQ(s.query, std::string(118, 'x') + "e\u0301") << "erase removes one whole character";
}

TEST(SwitcherSessionTest, SearchingFiltersAndErasingBackRestoresTheStart) {
  SwitcherSession s = session();
  SwitchWindow untitled = window("", 30);
  SwitchWindow nameless = window("", 40);
  nameless.app.localizedName.reset();
  s.receive({focused(window("Notes")), window("Report"), untitled, nameless});
  s.navigate(SwitcherCommand::type("app30"));
  ASSERT_EQ(s.matches.size(), 1u) << "an untitled window is found by its application's name";
  EXPECT_EQ(s.matches.front().app.pid, 30);
  s.navigate(SwitcherCommand::erase());
  s.navigate(SwitcherCommand::erase());
  s.navigate(SwitcherCommand::erase());
  s.navigate(SwitcherCommand::erase());
  s.navigate(SwitcherCommand::erase());
  s.navigate(SwitcherCommand::type("applic"));
  ASSERT_EQ(s.matches.size(), 1u) << "a window without names is found as \"Application\"";
  EXPECT_EQ(s.matches.front().app.pid, 40);

  s.navigate(SwitcherCommand::type("zz"));
  EXPECT_TRUE(s.matches.empty());
  EXPECT_EQ(s.layout.count, 0);
  s.navigate(SwitcherCommand::next());
  EXPECT_EQ(s.index, 0);
  s.navigate(SwitcherCommand::previous());
  EXPECT_EQ(s.index, 0);
  EXPECT_FALSE(s.hasSelection());

  while (!s.query.empty()) s.navigate(SwitcherCommand::erase());
  EXPECT_EQ(s.matches.size(), 4u);
  EXPECT_EQ(s.index, 1) << "back to the starting selection";
  s.navigate(SwitcherCommand::erase());
  EXPECT_EQ(s.index, 1);
}

TEST(SwitcherSessionTest, MatchesAreBestFirstKeepingTheSessionOrderOnTies) {
  SwitcherSession s = session();
  s.receive({window("Plan draft"), window("Draft"), window("Old draft"), window("Drafts")});
  s.navigate(SwitcherCommand::type("draft"));
  EXPECT_EQ(titles(s.matches),
            (std::vector<std::string>{"Draft", "Drafts", "Plan draft", "Old draft"}));
  EXPECT_TRUE(s.layout.searchHeight > 0);
}

TEST(SwitcherSessionTest, StepsWrapAroundTheMatches) {
  SwitcherSession s = session();
  s.receive({window("A"), window("B"), window("C")});
  s.navigate(SwitcherCommand::previous());
  EXPECT_EQ(s.index, 2);
  s.navigate(SwitcherCommand::next());
  EXPECT_EQ(s.index, 0);
  s.index = -1;
  s.navigate(SwitcherCommand::previous());
  EXPECT_EQ(s.index, 1) << "always within the matches";
  for (auto command :
       {SwitcherCommand::commit(), SwitcherCommand::cancel(), SwitcherCommand::consume()}) {
    s.navigate(command);
    EXPECT_EQ(s.index, 1);
  }
}

TEST(SwitcherSessionTest, RowsUpAndDownFollowTheLayout) {
  SwitcherSession s = session({.style = SwitcherStyle::list});
  std::vector<SwitchWindow> list;
  for (int i = 0; i < 5; ++i) list.push_back(window(numbered("W", i)));
  s.receive(list);
  ASSERT_EQ(s.layout.columns, 1);
  s.navigate(SwitcherCommand::up());
  EXPECT_EQ(s.index, 4);
  s.navigate(SwitcherCommand::down());
  EXPECT_EQ(s.index, 0);
}

TEST(SwitcherSessionTest, FiltersBySettingsAndScope) {
  SwitchWindow minimized = window("Minimized");
  minimized.minimized = true;
  SwitchWindow hidden = window("Hidden", 20);
  hidden.hidden = true;
  SwitchWindow elsewhere = window("Elsewhere", 20, 2000);
  SwitchWindow nowhere = window("Nowhere", 30);
  nowhere.frame.reset();
  SwitchWindow surfaced = window("Surfaced", 30, 2000);
  surfaced.surface = WindowSurface{.id = 7, .pid = 30, .rect = {{10, 10}, {100, 100}}};
  const std::vector<SwitchWindow> list = {window("Here"), minimized, hidden,
                                          elsewhere,      nowhere,   surfaced};

  struct Case {
    const char* name;
    SwitcherOptions options;
    bool includeMinimized;
    std::optional<std::int32_t> front;
    bool oneDisplay;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"all",
       {},
       true,
       10,
       true,
       {"Here", "Minimized", "Hidden", "Elsewhere", "Nowhere", "Surfaced"}},
      {"no minimized, no hidden",
       {.includeHidden = false},
       false,
       10,
       true,
       {"Here", "Elsewhere", "Nowhere", "Surfaced"}},
      {"front application",
       {.scope = WindowScope::application},
       true,
       20,
       true,
       {"Hidden", "Elsewhere"}},
      {"no front application", {.scope = WindowScope::application}, true, std::nullopt, true, {}},
      {"display, one screen",
       {.scope = WindowScope::display},
       true,
       10,
       true,
       {"Here", "Minimized", "Hidden", "Nowhere", "Surfaced"}},
      {"display, several screens",
       {.scope = WindowScope::display},
       true,
       10,
       false,
       {"Here", "Minimized", "Hidden", "Surfaced"}},
  };
  for (const Case& c : cases) {
    SwitcherSession s = session(c.options);
    s.includeMinimized = c.includeMinimized;
    s.frontPID = c.front;
    s.oneDisplay = c.oneDisplay;
    s.receive(list);
    EXPECT_EQ(titles(s.windows), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tarnwick
