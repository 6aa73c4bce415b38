#include "services/switcher/WindowInventory.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using test_support::simApplication;
using test_support::simWindow;

constexpr std::int32_t kWindowInventoryEditor = 10;
constexpr std::int32_t kViewer = 20;

// The editor answers every message after 0.1 s, so that one scan takes 1.1 s: the focused,
// main and window lists, eight reads of its one window and its menu bar.
class WindowInventoryTest : public ::testing::Test {
 protected:
  WindowInventoryTest() {
    SimApplication editor = simApplication(kWindowInventoryEditor, "Editor",
                                           {simWindow(100, "Notes")});
    editor.answerDelay = 0.1;
    desktop.addApplication(editor);
    desktop.addApplication(
        simApplication(kViewer, "Viewer", {simWindow(200, "Photo", {{300, 300}, {500, 300}})}));
    desktop.setFrontApplication(kWindowInventoryEditor);
    makeInventory();
  }

  void makeInventory() {
    inventory = std::make_unique<WindowInventory>(desktop.platform(), history,
                                                  [this](const auto& windows) {
                                                    EXPECT_TRUE(scheduler.isMainThread());
                                                    published.push_back(windows);
                                                  });
  }
  // How many scans reached the editor.
  int scans() {
    int count = 0;
    for (const SimAXCall& call : desktop.accessibility().calls()) {
      count += call.element.pid() == kWindowInventoryEditor && call.name == "AXWindows";
    }
    return count;
  }
  // Runs `work` on the main thread at that moment of a scan started now.
  void during(Duration at, std::function<void()> work) {
    scheduler.main().postAfter(at, std::move(work));
  }
  static std::vector<std::string> titles(const std::vector<SwitchWindow>& windows) {
    std::vector<std::string> list;
    for (const SwitchWindow& w : windows) list.push_back(w.windowTitle);
    return list;
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  WindowFocusHistory history{desktop.platform(), [](std::int32_t) {}};
  std::vector<std::vector<SwitchWindow>> published;
  std::unique_ptr<WindowInventory> inventory;
};

TEST_F(WindowInventoryTest, TrackingScansInTheBackgroundAndKeepsTheListWarm) {
  inventory->track(true, kWindowInventoryEditor);
  EXPECT_TRUE(inventory->isScanning());
  EXPECT_TRUE(inventory->isMonitoring());
  EXPECT_FALSE(inventory->warmSnapshot(kWindowInventoryEditor));
  scheduler.advance(milliseconds(1100));
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(titles(published[0]), (std::vector<std::string>{"Notes", "Photo"}));
  EXPECT_FALSE(inventory->isScanning());
  ASSERT_TRUE(inventory->warmSnapshot(kWindowInventoryEditor));
  EXPECT_EQ(*inventory->warmSnapshot(kWindowInventoryEditor), published[0]);
  EXPECT_FALSE(inventory->warmSnapshot(kViewer));

  // The same arguments again: nothing. An invalidation: no warm list until the next scan.
  inventory->track(true, kWindowInventoryEditor);
  EXPECT_FALSE(inventory->isScanning());
  inventory->invalidate();
  EXPECT_FALSE(inventory->warmSnapshot(kWindowInventoryEditor));
  scheduler.advance(milliseconds(1100));
  EXPECT_TRUE(inventory->warmSnapshot(kWindowInventoryEditor));
  EXPECT_EQ(scans(), 2);
}

TEST_F(WindowInventoryTest, RequestsDuringAScanAreOwedAsExactlyOneMoreScan) {
  inventory->track(true, kWindowInventoryEditor);
  during(milliseconds(300), [this] { inventory->invalidate(); });
  during(milliseconds(500), [this] { inventory->invalidate(); });
  during(milliseconds(700), [this] { inventory->refresh(); });
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_EQ(scans(), 2);
  EXPECT_EQ(published.size(), 1u);  // the owed scan found nothing new

  // A refresh alone while scanning is not owed.
  inventory->refresh();
  during(milliseconds(300), [this] { inventory->refresh(); });
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_EQ(scans(), 3);
}

TEST_F(WindowInventoryTest, AResultThatWentStaleIsDropped) {
  // Tracking switched off during the scan: its result goes nowhere.
  inventory->track(true, kWindowInventoryEditor);
  during(milliseconds(500), [this] { inventory->track(false, kWindowInventoryEditor); });
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_TRUE(published.empty());
  EXPECT_TRUE(inventory->windows().empty());
  EXPECT_FALSE(inventory->isMonitoring());

  // The front application changed during the scan: dropped, and scanned again for the new one.
  inventory->track(true, kWindowInventoryEditor);
  during(milliseconds(500), [this] { inventory->track(true, kViewer); });
  scheduler.advance(milliseconds(1100));
  EXPECT_TRUE(published.empty());
  scheduler.advance(std::chrono::seconds(2));
  ASSERT_EQ(published.size(), 1u);
  EXPECT_TRUE(inventory->warmSnapshot(kViewer));
  EXPECT_FALSE(inventory->warmSnapshot(kWindowInventoryEditor));
}

TEST_F(WindowInventoryTest, WindowsKeepTheirIdsAndAnUnchangedRescanPublishesNothing) {
  inventory->track(true, kWindowInventoryEditor);
  scheduler.advance(milliseconds(1100));
  ASSERT_EQ(published.size(), 1u);
  const auto first = published[0];

  inventory->invalidate();
  scheduler.advance(milliseconds(1100));
  EXPECT_EQ(scans(), 2);
  EXPECT_EQ(published.size(), 1u);
  EXPECT_EQ(inventory->windows(), first);

  // A switcher that opened meanwhile and was refused the warm list gets it, unchanged or not.
  inventory->invalidate();
  EXPECT_FALSE(inventory->warmSnapshot(kWindowInventoryEditor));
  scheduler.advance(milliseconds(1100));
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1], first);

  // A new window gets a new id; the others keep theirs.
  desktop.updateApplication(
      kViewer, [](SimApplication& app) { app.windows.push_back(simWindow(201, "Album")); });
  inventory->invalidate();
  scheduler.advance(milliseconds(1100));
  ASSERT_EQ(published.size(), 3u);
  const auto& third = published[2];
  ASSERT_EQ(titles(third), (std::vector<std::string>{"Notes", "Photo", "Album"}));
  EXPECT_EQ(third[0].id, first[0].id);
  EXPECT_EQ(third[1].id, first[1].id);
  EXPECT_NE(third[2].id, first[0].id);
  EXPECT_NE(third[2].id, first[1].id);
}

TEST(WindowInventoryIdsTest, CarriesIdsByNumberElseElementElseMenuItemWithinAnApplication) {
  auto window = [](std::int32_t pid, std::optional<std::uint32_t> number,
                   std::optional<std::uint64_t> element, std::optional<std::uint64_t> item) {
    SwitchWindow w{.id = Uuid::random(), .app = {.pid = pid}, .accessibilityID = number};
    if (element) w.element = AXElement(pid, *element);
    if (item) w.menuEntry = WindowMenuEntry{.item = AXElement(pid, *item), .title = "T"};
    return w;
  };
  struct Case {
    const char* what;
    SwitchWindow before;
    SwitchWindow after;
    bool same;
  };
  const std::vector<Case> cases = {
      {"same number", window(1, 5, 1, std::nullopt), window(1, 5, 2, std::nullopt), true},
      {"other number, same element", window(1, 5, 1, std::nullopt), window(1, 6, 1, std::nullopt),
       false},
      {"number lost, same element", window(1, 5, 1, std::nullopt),
       window(1, std::nullopt, 1, std::nullopt), true},
      {"number gained, other element", window(1, std::nullopt, 1, std::nullopt),
       window(1, 5, 2, std::nullopt), false},
      {"menu-only, same item", window(1, std::nullopt, std::nullopt, 9),
       window(1, std::nullopt, std::nullopt, 9), true},
      {"menu-only, other item", window(1, std::nullopt, std::nullopt, 9),
       window(1, std::nullopt, std::nullopt, 8), false},
      {"another application", window(1, 5, 1, std::nullopt), window(2, 5, 1, std::nullopt), false},
  };
  for (const Case& c : cases) {
    std::vector<SwitchWindow> next = {c.after};
    WindowInventory::carryIDs({c.before}, next);
    EXPECT_EQ(next[0].id == c.before.id, c.same) << c.what;
  }
  // Each id is given once: two windows of one number get the two ids of that number, in order.
  const std::vector<SwitchWindow> previous = {window(1, 5, 1, std::nullopt),
                                              window(1, 5, 2, std::nullopt)};
  std::vector<SwitchWindow> next = {window(1, 5, 3, std::nullopt), window(1, 5, 4, std::nullopt),
                                    window(1, 5, 5, std::nullopt)};
  const Uuid fresh = next[2].id;
  WindowInventory::carryIDs(previous, next);
  EXPECT_EQ(next[0].id, previous[0].id);
  EXPECT_EQ(next[1].id, previous[1].id);
  EXPECT_EQ(next[2].id, fresh);
}

TEST_F(WindowInventoryTest, TheMonitorRescansOnVisibleChangesAndRefreshesAnOpenSwitcher) {
  inventory->track(true, kWindowInventoryEditor);
  scheduler.advance(milliseconds(1100));
  ASSERT_EQ(scans(), 1);
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_EQ(scans(), 1);  // nothing changed

  struct Change {
    const char* what;
    std::function<void(SimApplication&)> change;
  };
  const std::vector<Change> changes = {
      {"moved", [](SimApplication& app) { app.windows[0].frame.origin.x += 10; }},
      {"retitled", [](SimApplication& app) { app.windows[0].title = "Photo 2"; }},
      {"hidden", [](SimApplication& app) { app.windows[0].onScreen = false; }},
      {"restacked",
       [](SimApplication& app) {
         app.windows.push_back(simWindow(201, "Album"));
         std::swap(app.windows[0], app.windows[1]);
       }},
  };
  for (const Change& c : changes) {
    const int before = scans();
    desktop.updateApplication(kViewer, c.change);
    scheduler.advance(milliseconds(1100));
    scheduler.advance(milliseconds(1100));  // the rescan itself
    EXPECT_EQ(scans(), before + 1) << c.what;
  }

  // An open switcher gets a fresh list once it is 2 s old, though nothing changed; unchanged,
  // it is not published again.
  const std::size_t publishes = published.size();
  inventory->setSwitcherOpen(true);
  const int before = scans();
  scheduler.advance(std::chrono::milliseconds(4400));
  EXPECT_GE(scans(), before + 1);
  EXPECT_EQ(published.size(), publishes);
}

TEST_F(WindowInventoryTest, WindowsThatCloseOrAppearDuringAScanAreRightAfterTheNextOne) {
  desktop.updateApplication(kWindowInventoryEditor, [](SimApplication& app) {
    app.windows.push_back(simWindow(101, "Draft"));
  });
  inventory->track(true, kWindowInventoryEditor);
  // While the editor's windows are being read, one of them closes and the viewer opens one.
  during(milliseconds(450), [this] {
    desktop.updateApplication(kWindowInventoryEditor,
                              [](SimApplication& app) { app.windows.pop_back(); });
    desktop.updateApplication(
        kViewer, [](SimApplication& app) { app.windows.push_back(simWindow(201, "Album")); });
  });
  // The monitor sees the change and the rescan it starts lists the world as it is.
  scheduler.advance(std::chrono::seconds(5));
  ASSERT_FALSE(published.empty());
  EXPECT_EQ(titles(published.back()), (std::vector<std::string>{"Notes", "Photo", "Album"}));
  EXPECT_EQ(scans(), 2);
}

TEST_F(WindowInventoryTest, GoingAwayEndsTheMonitorAndDropsTheScanInFlight) {
  inventory->track(true, kWindowInventoryEditor);
  during(milliseconds(500), [this] { inventory.reset(); });
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_TRUE(published.empty());
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  EXPECT_EQ(scans(), 1);
}

}  // namespace
}  // namespace tarnwick
