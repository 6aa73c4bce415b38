/*
 * Checks what the simulated window server tells about windows and Spaces: window lists in stacking
 * order, descriptions of single windows, and the Spaces functions, which are looked up first and
 * then called with a connection. Most tests load one shared world into a desktop, change it
 * through the desktop and read the result back through the server as property-list values, which a
 * few helpers unpack. Changes to the world show in the next answer, while workspace notifications
 * wait until the scheduler runs. The last test loads broken scenarios and checks that the error
 * names the faulty member.
 */
#include "platform/sim/SimWindowServer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimWorkspace.h"

namespace tarnwick {
namespace {

// The main display shows desktop 11 of its desktops 11 and 12 and the full-screen Space 13; a
// second display above it lists no Spaces of its own. The editor (in front) has a window on the
// shown desktop, one on the other desktop, one in full screen, a palette above the ordinary
// layer, a minimized one and one on both desktops; the viewer is hidden.
constexpr const char* kSimWindowServerWorld = R"({
  "displays": [
    {"id": 1, "frame": [0, 0, 1440, 900],
     "spaces": [{"id": 11}, {"id": 12}, {"id": 13, "fullScreen": true}], "currentSpace": 11},
    {"id": 2, "frame": [0, 900, 1920, 1080]}
  ],
  "applications": [
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer", "hidden": true,
     "windows": [{"number": 200, "title": "Photo", "frame": [50, 50, 400, 300]}]},
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Draft", "frame": [100, 100, 600, 400], "spaces": [12]},
       {"number": 102, "title": "Movie", "frame": [0, 0, 1440, 900], "spaces": [13], "fullScreen": true},
       {"number": 103, "title": "", "frame": [900, 100, 200, 300], "layer": 3, "alpha": 0.5},
       {"number": 104, "title": "Old", "frame": [100, 100, 600, 400], "minimized": true},
       {"number": 105, "title": "Everywhere", "frame": [100, 100, 600, 400], "spaces": [11, 12]}
     ]}
  ],
  "front": 10
})";

// Unpacks a plain list of integers, such as the Spaces of a window. The value must be present and
// be a list: an empty list gives an empty result, but a missing one must be tested for before the
// call.
std::vector<std::uint32_t> numbers(const std::optional<PlistValue>& list) {
  std::vector<std::uint32_t> found;
  for (const PlistValue& item : *list->array()) {
    found.push_back(*item.integer<std::uint32_t>());
  }
  return found;
}

// The same for a list of window descriptions, where the number is a member of each entry. The
// order is kept, so stacking order can be compared.
std::vector<std::uint32_t> windowNumbers(const std::optional<PlistValue>& list) {
  std::vector<std::uint32_t> found;
  for (const PlistValue& description : *list->array()) {
    found.push_back(*description.member(WindowKey::number)->integer<std::uint32_t>());
  }
  return found;
}

// Returns a reference into the list, so the caller must keep the list in a variable for as long as
// the description is used.
const PlistValue& describing(const std::optional<PlistValue>& list, std::uint32_t number) {
  for (const PlistValue& description : *list->array()) {
    if (description.member(WindowKey::number)->integer<std::uint32_t>() == number)
      return description;
  }
  // There is no description to refer to, so the test is ended by an exception.
  throw std::logic_error("no such window");
}

class SimWindowServerTest : public ::testing::Test {
 protected:
  SimWindowServerTest() { SimScenario::load(desktop, kSimWindowServerWorld); }

  SimWindowServer& server() { return desktop.windowServer(); }
  // By default the list also holds windows that are off screen, as long as their Space is shown;
  // pass onScreenOnly to leave those out.
  std::optional<PlistValue> windowList(
      std::uint32_t options = WindowListOption::excludeDesktopElements) {
    return server().copyWindowInfo(options, 0);
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

TEST_F(SimWindowServerTest, ListsTheWindowsInStackingOrderLeavingOutSpacesNotShown) {
  // The scenario lists the viewer first, yet its window 200 comes last because the editor is in
  // front. Windows 101 and 102 are missing because Spaces 12 and 13 are not shown.
  const auto list = windowList();
  // The front application first; minimized windows and those of hidden applications are listed.
  EXPECT_EQ(windowNumbers(list), (std::vector<std::uint32_t>{100, 103, 104, 105, 200}));

  const PlistValue& notes = describing(list, 100);
  EXPECT_EQ(notes.member(WindowKey::ownerPID)->integer<std::int32_t>(), 10);
  // The scenario's frame is x, y, width and height, so [100, 100, 600, 400] comes back as origin
  // (100, 100) and size 600 by 400.
  EXPECT_EQ(rectFromDictionary(*notes.member(WindowKey::bounds)), (Rect{{100, 100}, {600, 400}}));
  EXPECT_EQ(*notes.member(WindowKey::name)->string(), "Notes");
  EXPECT_EQ(notes.member(WindowKey::layer)->integer<int>(), 0);
  EXPECT_EQ(notes.member(WindowKey::alpha)->real(), 1.0);
  EXPECT_EQ(*notes.member(WindowKey::isOnscreen)->boolean(), true);

  const PlistValue& palette = describing(list, 103);
  EXPECT_EQ(palette.member(WindowKey::layer)->integer<int>(), 3);
  EXPECT_EQ(palette.member(WindowKey::alpha)->real(), 0.5);
  // An empty title leaves the name out altogether, so a reader must expect a null member and not
  // an empty string.
  EXPECT_EQ(palette.member(WindowKey::name), nullptr);  // untitled
  // Off screen: no on-screen flag at all.
  EXPECT_EQ(describing(list, 104).member(WindowKey::isOnscreen), nullptr);
  EXPECT_EQ(describing(list, 200).member(WindowKey::isOnscreen), nullptr);

  // Drops 104, which is minimized, and 200, whose application is hidden, from the list above.
  EXPECT_EQ(windowNumbers(windowList(WindowListOption::onScreenOnly)),
            (std::vector<std::uint32_t>{100, 103, 105}));
}

TEST_F(SimWindowServerTest, DescribesGivenWindowsWhereverTheyAre) {
  // The answer keeps the order of the request and skips a number that no window has: 102, 999, 101
  // gives 102, 101.
  const auto described = server().createDescriptionFromArray({102, 999, 101});
  EXPECT_EQ(windowNumbers(described), (std::vector<std::uint32_t>{102, 101}));
  // Movie is on Space 13, which is not shown: it is described all the same, but without the
  // on-screen flag.
  EXPECT_EQ(describing(described, 102).member(WindowKey::isOnscreen), nullptr);
}

TEST_F(SimWindowServerTest, SpacesFunctionsDescribeEachDisplaysSpacesAndTheirWindows) {
  // A lookup returns a function that may be empty, so there are two calls here: the first finds
  // the function, the second asks it for the connection the others need.
  const auto connection = server().lookupMainConnectionID()();
  const auto displays = server().lookupCopyManagedDisplaySpaces()(connection);
  ASSERT_TRUE(displays && displays->array());
  ASSERT_EQ(displays->array()->size(), 2u);
  const PlistValue& main = (*displays->array())[0];
  // Pairs of id and type: 0 for the two desktops and 4 for the full-screen Space.
  std::vector<std::pair<std::uint64_t, std::int64_t>> spaces;
  for (const PlistValue& space : *main.member("Spaces")->array()) {
    spaces.emplace_back(*space.member("id64")->integer<std::uint64_t>(),
                        *space.member("type")->integer<std::int64_t>());
  }
  EXPECT_EQ(spaces,
            (std::vector<std::pair<std::uint64_t, std::int64_t>>{{11, 0}, {12, 0}, {13, 4}}));
  EXPECT_EQ(main.member("Current Space")->member("id64")->integer<std::uint64_t>(), 11u);
  // A display without Spaces of its own has one desktop, which it shows.
  const PlistValue& above = (*displays->array())[1];
  ASSERT_EQ(above.member("Spaces")->array()->size(), 1u);
  // That display's desktop has an id the scenario does not give, so the test compares the two
  // members with each other and not with a fixed number.
  EXPECT_EQ(above.member("Current Space")->member("id64")->integer<std::uint64_t>(),
            (*above.member("Spaces")->array())[0].member("id64")->integer<std::uint64_t>());

  const auto spacesOf = server().lookupCopySpacesForWindows();
  EXPECT_EQ(numbers(spacesOf(connection, 7, PlistValue::Array{105})),
            (std::vector<std::uint32_t>{11, 12}));
  // Window 100 names no Space and is counted on the one its display shows, 11.
  EXPECT_EQ(numbers(spacesOf(connection, 7, PlistValue::Array{100})),
            (std::vector<std::uint32_t>{11}));
  EXPECT_EQ(numbers(spacesOf(connection, 7, PlistValue::Array{102})),
            (std::vector<std::uint32_t>{13}));
  // A wrong connection gives no value at all, which differs from the empty list given for an
  // unknown window.
  EXPECT_FALSE(spacesOf(connection + 1, 7, PlistValue::Array{100}));  // not our connection

  std::uint64_t setTags = 0;
  std::uint64_t clearTags = 0;
  // Asks for the windows on either of two Spaces: 101 and 105 are on 12, and 102 is on 13. Window
  // 105 is also on 11 but appears once.
  auto onSpaces = numbers(server().lookupCopyWindowsWithOptionsAndTags()(
      connection, 0, PlistValue::Array{12, 13}, 2, &setTags, &clearTags));
  // Sorted because the test does not depend on the order in which the windows come.
  std::sort(onSpaces.begin(), onSpaces.end());
  EXPECT_EQ(onSpaces, (std::vector<std::uint32_t>{101, 102, 105}));
}

TEST_F(SimWindowServerTest, TheSpacesOfAWindowFollowItsApplicationsAsTheyChange) {
  // Looked up once and used through all the changes below, so the function has to read the world
  // as it is at each call.
  const auto spacesOf = server().lookupCopySpacesForWindows();
  const auto ask = [&](std::uint32_t window) {
    auto spaces = numbers(spacesOf(SimWindowServer::kConnection, 7, PlistValue::Array{window}));
    std::sort(spaces.begin(), spaces.end());
    return spaces;
  };
  using Spaces = std::vector<std::uint32_t>;
  EXPECT_EQ(ask(101), Spaces{12});
  // The index is the position in the scenario's list, so windows[1] is number 101 until it is
  // erased below.
  desktop.updateApplication(10, [](SimApplication& app) { app.windows[1].spaces = {11}; });
  EXPECT_EQ(ask(101), Spaces{11}) << "moved to another desktop";
  // Window 101 closes in the editor; the viewer opens one of that number, and a new application
  // one of its own.
  desktop.updateApplication(
      10, [](SimApplication& app) { app.windows.erase(app.windows.begin() + 1); });
  // A number without a window gives an empty list, not a missing value, so the helper can still
  // unpack it.
  EXPECT_EQ(ask(101), Spaces{});
  desktop.updateApplication(20, [](SimApplication& app) {
    app.windows.push_back({.number = 101, .title = "Second photo", .spaces = {12}});
  });
  // Found through the viewer now, although that application is hidden: being hidden does not take
  // a window off its Space.
  EXPECT_EQ(ask(101), Spaces{12});
  // Taken before the viewer gets a window of the same number, to compare with the answer after it.
  EXPECT_EQ(ask(100), Spaces{11});
  desktop.updateApplication(20, [](SimApplication& app) {
    app.windows.push_back({.number = 100, .title = "Same number", .spaces = {12}});
  });
  // The editor's window names no Space and counts on 11, the viewer's names 12, and the answer
  // joins the two.
  EXPECT_EQ(ask(100), (Spaces{11, 12})) << "every window of that number counts";
  SimApplication mail{.pid = 30, .bundleIdentifier = "com.example.mail", .name = "Mail"};
  mail.windows.push_back({.number = 300, .title = "Inbox", .spaces = {13}});
  desktop.addApplication(mail);
  EXPECT_EQ(ask(300), Spaces{13});
  desktop.terminateApplication(30);
  EXPECT_EQ(ask(300), Spaces{}) << "the windows of an application that quit are gone";
  EXPECT_EQ(ask(999), Spaces{});
}

TEST_F(SimWindowServerTest, ShowingAnotherSpaceChangesTheListAndTellsTheWorkspace) {
  int changes = 0;
  Subscription subscription = desktop.workspace().onActiveSpaceDidChange([&] { ++changes; });
  // Space 99 is not on display 1, and there is no display 7. Both calls return false and change
  // nothing: the count below rises to 1 for the one switch that succeeds.
  EXPECT_FALSE(desktop.showSpace(1, 99));
  EXPECT_FALSE(desktop.showSpace(7, 12));
  ASSERT_TRUE(desktop.showSpace(1, 12));
  EXPECT_EQ(changes, 0);  // on the main queue
  scheduler.runUntilIdle();
  EXPECT_EQ(changes, 1);
  // A window that names no Space goes with the Space its display shows.
  EXPECT_EQ(windowNumbers(windowList()),
            (std::vector<std::uint32_t>{100, 101, 103, 104, 105, 200}));
  // Window 100 was on 11 before the switch and is on 12 now, without having been changed itself.
  EXPECT_EQ(numbers(server().lookupCopySpacesForWindows()(SimWindowServer::kConnection, 7,
                                                          PlistValue::Array{100})),
            (std::vector<std::uint32_t>{12}));
}

// Full screen as the system makes it: a Space of the window's own right after the desktop it was
// on, shown while it lasts; the desktop's windows, those that name no Space too, stay on the
// desktop. Leaving or closing the window takes the Space away and shows the desktop again.
TEST_F(SimWindowServerTest, FullScreenMakesASpaceOfItsOwnThatGoesWithIt) {
  int changes = 0;
  Subscription subscription = desktop.workspace().onActiveSpaceDidChange([&] { ++changes; });
  const auto spacesOf = [this](std::uint32_t window) {
    return numbers(server().lookupCopySpacesForWindows()(SimWindowServer::kConnection, 7,
                                                         PlistValue::Array{window}));
  };
  const auto mainSpaces = [this] {
    std::vector<std::pair<std::uint64_t, bool>> listed;
    // Held in a local because the loop below runs over a part of it.
    const auto displays = desktop.displays();
    for (const SimDisplay::Space& space : displays[0].spaces)
      listed.emplace_back(space.id, space.fullScreen);
    return listed;
  };
  using Listed = std::vector<std::pair<std::uint64_t, bool>>;
  // Returns a copy of the editor's window as it is at the time of the call, so it must be asked
  // again after a change. The number must exist, as the search result is dereferenced unchecked.
  const auto window = [this](std::uint32_t number) {
    const auto app = desktop.application(10);
    return *std::find_if(app->windows.begin(), app->windows.end(),
                         [number](const SimWindow& w) { return w.number == number; });
  };

  ASSERT_TRUE(desktop.setFullScreen(10, 100, true));  // Notes, on desktop 11
  // The window is already in full screen, so the call reports that nothing was done; the single
  // change counted below confirms it.
  EXPECT_FALSE(desktop.setFullScreen(10, 100, true));
  scheduler.runUntilIdle();
  EXPECT_EQ(changes, 1);
  // The new Space gets 14, one above the highest id so far, and stands between 11 and 12, not at
  // the end.
  EXPECT_EQ(mainSpaces(), (Listed{{11, false}, {14, true}, {12, false}, {13, true}}));
  EXPECT_EQ(desktop.displays()[0].currentSpace, 14u);
  // In full screen the window takes the whole frame of its display.
  EXPECT_EQ(window(100).frame, (Rect{{0, 0}, {1440, 900}}));
  EXPECT_EQ(spacesOf(100), std::vector<std::uint32_t>{14});
  EXPECT_EQ(spacesOf(103), std::vector<std::uint32_t>{11}) << "it names none: still desktop 11";
  // The windows left on desktop 11 are off screen while Space 14 is shown.
  EXPECT_EQ(windowNumbers(windowList(WindowListOption::onScreenOnly)),
            std::vector<std::uint32_t>{100});

  ASSERT_TRUE(desktop.setFullScreen(10, 100, false));
  scheduler.runUntilIdle();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(mainSpaces(), (Listed{{11, false}, {12, false}, {13, true}}));
  EXPECT_EQ(desktop.displays()[0].currentSpace, 11u);
  // Leaving brings back the frame from before. The window also names no Space again, so it goes on
  // following the desktop that is shown.
  EXPECT_EQ(window(100).frame, (Rect{{100, 100}, {600, 400}}));
  EXPECT_TRUE(window(100).spaces.empty());

  // Movie started in full screen: it goes to the desktop its display is at, its Space with it.
  ASSERT_TRUE(desktop.showSpace(1, 12));
  ASSERT_TRUE(desktop.setFullScreen(10, 102, false));
  // Space 13 came from the scenario and not from a call to setFullScreen, yet it goes away with
  // its window in the same manner.
  EXPECT_EQ(mainSpaces(), (Listed{{11, false}, {12, false}}));
  EXPECT_EQ(desktop.displays()[0].currentSpace, 12u);
  EXPECT_EQ(spacesOf(102), std::vector<std::uint32_t>{12});

  // Closed in full screen: the display above, which listed no Spaces, lists none again.
  const std::uint64_t above = (std::uint64_t{1} << 32) | 2;
  // Puts Notes on the display above. Window frames count downward from the top of the main
  // display, so the display's scenario frame, from 900 to 1980 upward, spans -1080 to 0 here, and
  // a window from -700 to -300 lies within it.
  desktop.updateApplication(10, [](SimApplication& app) {
    app.windows[0].frame = Rect{{100, -700}, {600, 400}};
  });
  ASSERT_TRUE(desktop.setFullScreen(10, 100, true));
  // The display listed no Spaces. Entering full screen writes out the desktop it had by
  // implication, followed by the new Space.
  ASSERT_EQ(desktop.displays()[1].spaces.size(), 2u);
  // The implied desktop's id is the display's id with bit 32 set: 4294967298 for display 2, which
  // no id that fits in 32 bits can equal.
  EXPECT_EQ(desktop.displays()[1].spaces[0].id, above);
  EXPECT_EQ(window(100).frame, (Rect{{0, -1080}, {1920, 1080}}));
  // Closes the window while it is still in full screen, without leaving it first.
  ASSERT_TRUE(desktop.closeWindow(10, 100));
  EXPECT_TRUE(desktop.displays()[1].spaces.empty());
  // The current Space is cleared along with the list, so the display is back to how the scenario
  // described it.
  EXPECT_FALSE(desktop.displays()[1].currentSpace);
}

TEST_F(SimWindowServerTest, SpacesFunctionsMayBeMissing) {
  server().setFunctionAvailable("CGSCopySpacesForWindows", false);
  // A function that is not available is looked up as an empty one, so callers must test it before
  // calling. The other functions are unaffected.
  EXPECT_FALSE(server().lookupCopySpacesForWindows());
  EXPECT_TRUE(server().lookupMainConnectionID());
  // A lookup that finds nothing is counted as well.
  EXPECT_EQ(server().lookups("CGSCopySpacesForWindows"), 1);

  // A second world on the same scheduler: the function switched off above belongs to the first
  // desktop's server alone.
  SimDesktop other(scheduler);
  SimScenario::load(other, R"({"windowServerFunctions": {"CGSCopyWindowsWithOptionsAndTags": false,
                                                           "CGSMainConnectionID": true}})");
  EXPECT_FALSE(other.windowServer().lookupCopyWindowsWithOptionsAndTags());
  EXPECT_TRUE(other.windowServer().lookupMainConnectionID());
}

TEST(SimWindowServerScenarioTest, RejectsUnknownFunctionsAndSpacesADisplayDoesNotHave) {
  ManualScheduler scheduler;
  // Pairs of a scenario and the path its error must name. They cover an unknown function, a number
  // where true or false is expected, a current Space that the display does not list, a Space
  // without an id, and an alpha of 2, which is out of range.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"windowServerFunctions": {"CGSNoSuchThing": false}})",
       "windowServerFunctions.CGSNoSuchThing"},
      {R"({"windowServerFunctions": {"CGSMainConnectionID": 0}})",
       "windowServerFunctions.CGSMainConnectionID"},
      {R"({"displays": [{"id": 1, "frame": [0, 0, 10, 10], "spaces": [{"id": 1}], "currentSpace": 2}]})",
       "displays[0].currentSpace"},
      {R"({"displays": [{"id": 1, "frame": [0, 0, 10, 10], "spaces": [{"fullScreen": true}]}]})",
       "displays[0].spaces[0]"},
      {R"({"applications": [{"pid": 1, "bundle": "b", "name": "n",
           "windows": [{"number": 1, "frame": [0, 0, 1, 1], "alpha": 2}]}]})",
       "applications[0].windows[0].alpha"},
  };
  for (const auto& [scenario, path] : cases) {
    // A new desktop for each case, so that nothing from a refused scenario reaches the next.
    SimDesktop desktop(scheduler);
    try {
      SimScenario::load(desktop, scenario);
      ADD_FAILURE() << "accepted " << scenario;
    } catch (const ScenarioError& error) {
      // Only the path is looked for, so the rest of the message may be reworded without breaking
      // the test.
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace tarnwick
