// The window server's stacking order across every route that brings a window or an application
// forward: what comes forward is the activated application's windows (all, or the one clicked
// or fronted), a window ordered front without an activation stops behind the key window, and
// every other application's windows keep their order.

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkspace.h"

namespace tarnwick {
namespace {

// These must equal the "pid" entries of the world below. A window's number there starts with its
// application's pid, so in an expected order 200 and 201 are the browser's and 401 is the
// editor's.
constexpr std::int32_t kFiles = 10, kBrowser = 20, kClipper = 30, kEditor = 40, kViewer = 50;

// One display showing desktop 11 of 11 and 12. The browser in front with two windows here and one
// on the other desktop; a file browser; a helper without a Dock icon; an editor with a minimized
// window; a hidden viewer.
constexpr const char* kSimWindowStackWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "spaces": [{"id": 11}, {"id": 12}]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.files", "name": "Files",
     "windows": [{"number": 100, "title": "Downloads", "frame": [100, 100, 600, 400]},
                 {"number": 101, "title": "Documents", "frame": [150, 150, 600, 400]}]},
    {"pid": 20, "bundle": "com.example.browser", "name": "Browser",
     "windows": [{"number": 200, "title": "Start Page", "frame": [60, 60, 900, 600]},
                 {"number": 201, "title": "Release notes", "frame": [200, 110, 800, 500]},
                 {"number": 202, "title": "Reading List", "frame": [240, 150, 800, 500], "spaces": [12]}],
     "menus": [{"title": "Window", "listsWindows": true}]},
    {"pid": 30, "bundle": "com.example.clipper", "name": "Clipper", "policy": "accessory",
     "windows": [{"number": 300, "title": "Clipper", "frame": [1100, 40, 280, 200],
                  "subrole": "AXFloatingWindow"}]},
    {"pid": 40, "bundle": "com.example.editor", "name": "Editor",
     "windows": [{"number": 400, "title": "Letter", "frame": [400, 200, 640, 480]},
                 {"number": 401, "title": "Old", "frame": [460, 260, 640, 480], "minimized": true}]},
    {"pid": 50, "bundle": "com.example.viewer", "name": "Viewer", "hidden": true,
     "windows": [{"number": 500, "title": "Photo", "frame": [260, 120, 800, 600]}]}
  ],
  "front": 20
})";

// A world whose applications' windows lie among each other: a click on the file browser's back
// window brought only that one above the browser's.
struct StackWorld {
  // The click leaves 101, 200, 201, 100, 300, 400, 401, 500 as the order each test starts from:
  // the file browser is in front, but its other window lies behind the browser's two. That split
  // is what lets a test tell one window coming forward from the whole application. The scheduler
  // is drained so that nothing from loading or clicking is still queued when a test acts.
  StackWorld() {
    SimScenario::load(desktop, kSimWindowStackWorld);
    desktop.clickWindow(kFiles, 101);
    scheduler.runUntilIdle();
  }

  // The window list, front to back (windows on the desktop not shown are left out).
  std::vector<std::uint32_t> stack() {
    std::vector<std::uint32_t> numbers;
    // The list is held in a variable because the loop walks an array inside it; a temporary would
    // be gone before the first pass.
    const auto list = desktop.windowServer().copyWindowInfo(
        WindowListOption::excludeDesktopElements, 0);
    for (const PlistValue& description : *list->array())
      numbers.push_back(*description.member(WindowKey::number)->integer<std::uint32_t>());
    return numbers;
  }
  Accessibility& ax() { return desktop.accessibility(); }
  AXElement window(std::int32_t pid, std::uint32_t number) {
    return desktop.accessibility().windowElement(pid, number);
  }
  // The browser's Window-menu item of a window, by its title.
  AXElement windowMenuItem(const std::string& title) {
    // Returns copies of the elements, so they stay usable after the attribute value they were read
    // from is gone.
    auto children = [this](const AXElement& element) {
      std::vector<AXElement> found;
      const auto read = ax().copyAttributeValue(element, "AXChildren");
      for (const AXValue& child : *read.value->array()) found.push_back(*child.element());
      return found;
    };
    const auto bar = ax().copyAttributeValue(ax().application(kBrowser), "AXMenuBar");
    // The menu is found by position, not by title: the last entry of the menu bar, then its first
    // child, which holds the items. The browser's "Window" menu therefore has to stay last in the
    // bar.
    const AXElement menu = children(children(*bar.value->element()).back()).front();
    for (const AXElement& item : children(menu)) {
      const auto itemTitle = ax().copyAttributeValue(item, "AXTitle");
      // An item with no title, or with one that is not a string, is passed over.
      if (itemTitle.value && itemTitle.value->string() && *itemTitle.value->string() == title)
        return item;
    }
    // Throwing fails the route that asked, where an empty element would let the press do nothing
    // and show up only as a wrong order.
    throw std::logic_error("no such item");
  }

  // Declared before the desktop, which is built on a reference to it: members are made in this
  // order and destroyed in reverse, so the scheduler is there for the desktop's whole life.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

// Checks the starting order the other test relies on. 100 stays behind 201 although its
// application is now in front, and the application's own window list also leads with 101.
TEST(SimWindowStackTest, AClickBringsOnlyTheClickedWindowForward) {
  StackWorld world;
  EXPECT_EQ(world.stack(), (std::vector<std::uint32_t>{101, 200, 201, 100, 300, 400, 401, 500}));
  EXPECT_EQ(world.desktop.frontApplication(), kFiles);
  EXPECT_EQ(world.desktop.application(kFiles)->windows.front().number, 101u);
}

// Takes each route from the same starting order and compares the whole list, so a window of an
// uninvolved application that moved would fail the route too.
TEST(SimWindowStackTest, EachRouteForwardLeavesTheOtherApplicationsWindowsInTheirOrder) {
  struct Route {
    const char* name;
    std::function<void(StackWorld&)> take;
    std::vector<std::uint32_t> stack;  // front to back afterwards
    // The pid expected in front afterwards. Where a route only reorders windows this is still
    // kFiles, which tells a raise from an activation.
    std::int32_t front;
  };
  const std::vector<Route> routes = {
      {"a click on a window of an application without a Dock icon",
       [](StackWorld& w) { w.desktop.clickWindow(kClipper, 300); },
       {300, 101, 200, 201, 100, 400, 401, 500},
       kClipper},
      {"a click on a window of the front application behind another's",
       [](StackWorld& w) { w.desktop.clickWindow(kFiles, 100); },
       {100, 101, 200, 201, 300, 400, 401, 500},
       kFiles},
      {"a click on a Dock icon brings all the application's windows",
       [](StackWorld& w) { w.desktop.clickDockIcon(kBrowser); },
       {200, 201, 101, 100, 300, 400, 401, 500},
       kBrowser},
      {"a click on the Dock icon of a hidden application",
       [](StackWorld& w) { w.desktop.clickDockIcon(kViewer); },
       {500, 101, 200, 201, 100, 300, 400, 401},
       kViewer},
      {"the program's switcher: frontmost, main and raised",
       [](StackWorld& w) {
         // Unlike the lone raise in the next route, this sequence also makes the editor the front
         // application. Both its windows lead afterwards, the minimized 401 right behind 400.
         w.ax().setAttributeValue(w.ax().application(kEditor), "AXFrontmost", AXValue(true));
         w.ax().setAttributeValue(w.window(kEditor, 400), "AXMain", AXValue(true));
         w.ax().performAction(w.window(kEditor, 400), "AXRaise");
       },
       {400, 401, 101, 200, 201, 100, 300, 500},
       kEditor},
      {"a raise through accessibility does not activate: it stops behind the key window",
       [](StackWorld& w) { w.ax().performAction(w.window(kBrowser, 201), "AXRaise"); },
       {101, 201, 200, 100, 300, 400, 401, 500},
       kFiles},
      {"a window's item in its Window menu, behind the key window",
       [](StackWorld& w) { w.ax().performAction(w.windowMenuItem("Release notes"), "AXPress"); },
       {101, 201, 200, 100, 300, 400, 401, 500},
       kFiles},
      {"the window server fronts a process with one of its windows",
       [](StackWorld& w) {
         // The process value has the pid in its low 32 bits and 1 in the high ones, so the
         // browser's is 0x100000014. It is a named variable because the call takes its address.
         const std::uint64_t process = (std::uint64_t{1} << 32) | kBrowser;
         // Only 201, the window named in the call, passes 101; 200 stays behind it although the
         // browser is now in front.
         w.desktop.windowServer().lookupSetFrontProcessWithOptions()(&process, 201, 0x200);
       },
       {201, 101, 200, 100, 300, 400, 401, 500},
       kBrowser},
      {"an activation without options brings the frontmost window",
       [](StackWorld& w) { w.desktop.workspace().activateApplication(kBrowser); },
       {200, 101, 201, 100, 300, 400, 401, 500},
       kBrowser},
      {"a window back from the Dock is ordered front, behind the key window",
       [](StackWorld& w) {
         // The editor is not activated, so 401 stops in second place, ahead of 200 but behind 101,
         // and 400 does not move.
         w.ax().setAttributeValue(w.window(kEditor, 401), "AXMinimized", AXValue(false));
       },
       {101, 401, 200, 201, 100, 300, 400, 500},
       kFiles},
      {"the program orders its own window front",
       [](StackWorld& w) {
         // The order-front call names only a window, so the program has to take on the editor's
         // pid first. The editor then comes forward as a whole, with 401 ahead of 400.
         w.desktop.process().setProcessIdentifier(kEditor);
         w.desktop.process().orderFrontWindow(401);
       },
       {401, 400, 101, 200, 201, 100, 300, 500},
       kEditor},
      {"unhiding puts the windows back where they were",
       [](StackWorld& w) { w.desktop.workspace().unhideApplication(kViewer); },
       {101, 200, 201, 100, 300, 400, 401, 500},
       kFiles},
      {"another Space shows its windows where they lie",
       [](StackWorld& w) { w.desktop.showSpace(1, 12); },
       {101, 200, 201, 202, 100, 300, 400, 401, 500},
       kFiles},
  };
  for (const Route& route : routes) {
    // Every route fails at the same lines below, so the trace is what names the one that did.
    SCOPED_TRACE(route.name);
    // A new world for each route, since the expected orders all assume the untouched starting
    // order.
    StackWorld world;
    route.take(world);
    // Work a route left on the scheduler has to run before the order and the front application are
    // read.
    world.scheduler.runUntilIdle();
    EXPECT_EQ(world.stack(), route.stack);
    EXPECT_EQ(world.desktop.frontApplication(), route.front);
  }
}

}  // namespace
}  // namespace tarnwick
