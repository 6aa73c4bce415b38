/*
 * Checks how window entries are read from an application's menus, and how choosing an entry or the
 * fill command presses a menu item. The tests run against a simulated desktop holding one
 * application with two windows, Sketch and Palette. A test replaces the menus, reads entries or
 * calls fill through a shared reader, then looks at the entries, the recorded presses or the frame
 * of Sketch. Entries outlive the menus they came from, which lets the tests change a title or
 * command between reading and selecting. Recorded calls pile up on the desktop, so they are
 * cleared before a step whose presses are counted.
 */
#include "services/switcher/WindowMenuEntry.h"

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimFrameworkStrings.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kWindowMenuEntryPid = 5;

// The identifier, not the title, makes this a window item: the same title under another command is
// left out of the entries.
SimMenuItem windowItem(std::string title, std::string mark = "") {
  return {.title = std::move(title),
          .identifier = WindowMenuEntry::windowSelector,
          .mark = std::move(mark)};
}
SimMenuItem fillItem(bool enabled = true) {
  return {.title = "Fill", .identifier = "_zoomFill:", .enabled = enabled};
}

// Member order matters: the desktop is built from the scheduler, and the reader and both elements
// from the desktop.
class WindowMenuEntryTest : public ::testing::Test {
 protected:
  WindowMenuEntryTest() {
    // The second rectangle is the usable area measured from the bottom edge. Counted from the top,
    // it starts at 900 - 875 = 25, which is the y a filled window is expected to have.
    desktop.addDisplay({1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}, 2});
    SimApplication app{
        .pid = kWindowMenuEntryPid, .bundleIdentifier = "com.example.paint", .name = "Paint"};
    app.windows = {
        {.number = 50, .title = "Sketch", .frame = {{100, 100}, {500, 400}}},
        {.number = 51, .title = "Palette", .frame = {{700, 100}, {200, 400}}},
    };
    desktop.addApplication(app);
    desktop.setFrontApplication(kWindowMenuEntryPid);
  }

  // Replaces the whole menu bar rather than adding to it. The callback holds the parameter by
  // reference, so it has to run before this returns.
  void setMenus(std::vector<SimMenu> menus) {
    desktop.updateApplication(kWindowMenuEntryPid,
                              [&](SimApplication& app) { app.menus = std::move(menus); });
  }
  std::vector<std::string> titles(const std::vector<WindowMenuEntry>& entries) {
    std::vector<std::string> list;
    for (const auto& e : entries) list.push_back(e.title);
    return list;
  }
  // Counts press attempts since the last clearCalls(), including those the application refuses.
  int presses() {
    int count = 0;
    for (const SimAXCall& call : desktop.accessibility().calls()) count += call.name == "AXPress";
    return count;
  }
  // Looks the window up afresh at each call, so a change of frame shows. An unknown number gives
  // an empty rectangle, which no test expects.
  Rect frameOf(std::uint32_t number) {
    const SimApplication paint = desktop.application(kWindowMenuEntryPid).value();
    for (const SimWindow& w : paint.windows) {
      if (w.number == number) return w.frame;
    }
    return {};
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  WindowMenuReader reader{desktop.accessibility(), desktop.frameworkStrings()};
  // These initializers run before the constructor body, so both elements are asked for before the
  // application is on the desktop.
  AXElement app = desktop.accessibility().application(kWindowMenuEntryPid);
  AXElement sketch = desktop.accessibility().windowElement(kWindowMenuEntryPid, 50);
};

TEST_F(WindowMenuEntryTest, WindowMenuListsItsWindowItemsWithTheirMarks) {
  desktop.updateApplication(kWindowMenuEntryPid,
                            [](SimApplication& a) { a.windows[1].minimized = true; });
  // The window items come from listsWindows; Minimize and the untitled item beside them must not
  // become entries, hence two and not four.
  setMenus({{.title = "Window",
             .items = {{.title = "Minimize", .identifier = "performMiniaturize:"}, {}},
             .listsWindows = true}});
  const auto entries = WindowMenuEntry::entries(reader, app);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].title, "Sketch");
  EXPECT_TRUE(entries[0].checked);
  EXPECT_FALSE(entries[0].minimized);
  EXPECT_EQ(entries[1].title, "Palette");
  EXPECT_TRUE(entries[1].minimized);
  EXPECT_FALSE(entries[1].checked);
  // The two titles differ, yet neither entry is flagged, so reading the entries does not by itself
  // set uniqueTitle.
  EXPECT_FALSE(entries[0].uniqueTitle || entries[1].uniqueTitle);
}

TEST_F(WindowMenuEntryTest, LeavesOutItemsWithoutTitleOrOfOtherCommands) {
  setMenus({{.title = "Window",
             .items = {windowItem(""),
                       windowItem("Plain"),
                       windowItem("Odd mark", "\u2022"),
                       {.title = "Bring All to Front", .identifier = "arrangeInFront:"},
                       {.title = "Separator"}}}});
  const auto entries = WindowMenuEntry::entries(reader, app);
  EXPECT_EQ(titles(entries), (std::vector<std::string>{"Plain", "Odd mark"}));
  // A mark that is not recognised keeps the item but sets neither state.
  EXPECT_FALSE(entries.at(1).minimized || entries.at(1).checked);
}

TEST_F(WindowMenuEntryTest, TheMenuTitledWindowIsTheOnlyOneRead) {
  // The Window menu has no window items here, and its presence alone keeps Documents from being
  // searched.
  setMenus({{.title = "Documents", .items = {windowItem("Elsewhere")}},
            {.title = "Window", .items = {{.title = "Zoom", .identifier = "performZoom:"}}}});
  EXPECT_TRUE(WindowMenuEntry::entries(reader, app).empty());

  // In another language the framework's own title names the Window menu.
  desktop.frameworkStrings().set("MenuCommands", "Window", "Fenster");
  WindowMenuReader german(desktop.accessibility(), desktop.frameworkStrings());
  setMenus({{.title = "Fenster", .items = {windowItem("Skizze")}},
            {.title = "Hilfe", .items = {windowItem("Elsewhere")}}});
  EXPECT_EQ(titles(WindowMenuEntry::entries(german, app)), std::vector<std::string>{"Skizze"});
  // An application that is not translated still calls it "Window".
  setMenus({{.title = "Window", .items = {windowItem("Sketch")}},
            {.title = "Help", .items = {windowItem("Elsewhere")}}});
  EXPECT_EQ(titles(WindowMenuEntry::entries(german, app)), std::vector<std::string>{"Sketch"});
}

TEST_F(WindowMenuEntryTest, WithoutAWindowMenuTheMenusAreSearchedFromTheRight) {
  setMenus({{.title = "A", .items = {windowItem("from A")}},
            {.title = "B", .items = {windowItem("from B")}},
            {.title = "C", .items = {{.title = "Nothing", .identifier = "noop:"}}},
            {.title = "D"}});
  // D is empty and C has no window item, so the search stops at B; A is neither reached nor merged
  // in.
  EXPECT_EQ(titles(WindowMenuEntry::entries(reader, app)), std::vector<std::string>{"from B"});
  // A callback that answers true ends the search with nothing, though B still has an item to
  // offer.
  EXPECT_TRUE(WindowMenuEntry::entries(reader, app, [] { return true; }).empty());
  setMenus({});
  EXPECT_TRUE(WindowMenuEntry::entries(reader, app).empty());
}

TEST_F(WindowMenuEntryTest, SelectPressesOnlyAnItemThatStillHasItsTitle) {
  setMenus({{.title = "Window", .listsWindows = true}});
  const auto entries = WindowMenuEntry::entries(reader, app);
  ASSERT_EQ(titles(entries), (std::vector<std::string>{"Sketch", "Palette"}));

  // The entry still holds "Palette" while its item now reads "Colours", so select must refuse
  // before pressing.
  desktop.updateApplication(kWindowMenuEntryPid,
                            [](SimApplication& a) { a.windows[1].title = "Colours"; });
  desktop.accessibility().clearCalls();
  EXPECT_FALSE(entries[1].select(reader));
  EXPECT_EQ(presses(), 0);

  EXPECT_TRUE(entries[0].select(reader));
  // Still counted from the clear above: the refused entry added nothing, this one added one.
  EXPECT_EQ(presses(), 1);

  // An item that no longer sends the window command is not pressed, whatever its title.
  setMenus({{.title = "Window", .items = {windowItem("Notes")}}});
  const auto own = WindowMenuEntry::entries(reader, app);
  ASSERT_EQ(titles(own), std::vector<std::string>{"Notes"});
  setMenus({{.title = "Window", .items = {{.title = "Notes", .identifier = "performClose:"}}}});
  desktop.accessibility().clearCalls();
  EXPECT_FALSE(own[0].select(reader));
  EXPECT_EQ(presses(), 0);
  setMenus({{.title = "Window", .listsWindows = true}});
  // Gone from the world: the item no longer answers.
  desktop.updateApplication(kWindowMenuEntryPid,
                            [](SimApplication& a) { a.windows.erase(a.windows.begin()); });
  EXPECT_FALSE(entries[0].select(reader));
}

TEST_F(WindowMenuEntryTest, FillPressesTheCommandForTheFrontmostFocusedWindow) {
  setMenus({{.title = "Window",
             .items = {{.title = "Minimize", .identifier = "performMiniaturize:"}, fillItem()}}});
  EXPECT_TRUE(WindowMenuEntry::fill(reader, sketch, app));
  // Only the window's frame proves that the press reached the fill command; see the display's
  // usable area for the y of 25.
  EXPECT_EQ(frameOf(50), (Rect{{0, 25}, {1440, 875}}));
}

TEST_F(WindowMenuEntryTest, FillPressesNothingUnlessEveryConditionHolds) {
  const AXElement palette = desktop.accessibility().windowElement(kWindowMenuEntryPid, 51);
  struct Case {
    const char* name;
    std::vector<SimMenu> menus;
    std::optional<std::int32_t> front;
    // The window handed to fill. Sketch is the focused one, so passing Palette breaks just that
    // condition.
    AXElement window;
    bool pressFails = false;
  };
  const std::vector<Case> cases = {
      {"no fill item",
       {{.title = "Window", .items = {windowItem("Sketch")}}},
       kWindowMenuEntryPid,
       sketch},
      {"disabled", {{.title = "Window", .items = {fillItem(false)}}}, kWindowMenuEntryPid, sketch},
      {"not frontmost", {{.title = "Window", .items = {fillItem()}}}, 99, sketch},
      {"not the focused window",
       {{.title = "Window", .items = {fillItem()}}},
       kWindowMenuEntryPid,
       palette},
      // The first fill item found decides, even when a later menu has an enabled one.
      {"first found is disabled",
       {{.title = "A", .items = {fillItem()}}, {.title = "B", .items = {fillItem(false)}}},
       kWindowMenuEntryPid,
       sketch},
      {"press refused",
       {{.title = "Window", .items = {fillItem()}}},
       kWindowMenuEntryPid,
       sketch,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, and setMenus consumes its argument, so each round works on a copy.
    auto menus = c.menus;
    // Relies on the fill item being the first item of the first menu in the case that sets
    // pressFails.
    if (c.pressFails) menus[0].items[0].pressFails = true;
    setMenus(menus);
    // Set in every round, because the "not frontmost" case leaves 99 in front.
    desktop.setFrontApplication(c.front);
    desktop.accessibility().clearCalls();
    EXPECT_FALSE(WindowMenuEntry::fill(reader, c.window, app));
    // A refused press is still an attempt and counts as one; the other cases must stop before
    // pressing.
    EXPECT_EQ(presses(), c.pressFails ? 1 : 0);
    EXPECT_EQ(frameOf(50), (Rect{{100, 100}, {500, 400}}));
  }
}

}  // namespace
}  // namespace tarnwick
