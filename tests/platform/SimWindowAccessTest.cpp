// What accessibility shows of windows beyond their attributes: the windows of Spaces not shown,
// windows only a Window menu knows, what may be written, close buttons, focus observers, and the
// program's own windows.

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
namespace {

// The display shows Space 11, the first listed, since no current one is named. Each of the
// Editor's windows after Notes differs from it in one trait that a test relies on: another Space,
// absence from accessibility, a read-only or unsupported attribute, or not being able to become
// main. Hung never answers, and "self" makes the Editor the program's own process.
constexpr const char* kSimWindowAccessWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "spaces": [{"id": 11}, {"id": 12}]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Away", "frame": [100, 100, 600, 400], "spaces": [12]},
       {"number": 102, "title": "Hidden away", "frame": [100, 100, 600, 400], "inAccessibility": false},
       {"number": 103, "title": "Fixed", "frame": [100, 100, 600, 400], "readOnlyAttributes": ["AXFullScreen"]},
       {"number": 104, "title": "Bare", "frame": [100, 100, 600, 400], "unsupportedAttributes": ["AXCloseButton"]},
       {"number": 105, "title": "Panel", "frame": [100, 100, 200, 200], "canBecomeMain": false}
     ],
     "menus": [{"title": "Window", "listsWindows": true}]},
    {"pid": 30, "bundle": "com.example.hung", "name": "Hung", "answers": false,
     "windows": [{"number": 300, "title": "Stuck", "frame": [0, 0, 300, 300]}]}
  ],
  "front": 10,
  "self": 10
})";

class SimWindowAccessTest : public ::testing::Test {
 protected:
  // Runs after the scheduler and the desktop below are built, so the world is ready to be loaded.
  SimWindowAccessTest() { SimScenario::load(desktop, kSimWindowAccessWorld); }

  SimAccessibility& ax() { return desktop.accessibility(); }
  // Gives an element even for a window that accessibility does not know, such as 102; it is the
  // reads on it that fail.
  AXElement window(std::uint32_t number) { return ax().windowElement(10, number); }
  // For attributes known to hold a list of elements: the value, the list and its entries are
  // dereferenced without a check.
  std::vector<AXElement> elements(const AXElement& element, const std::string& attribute) {
    std::vector<AXElement> list;
    // Held in a local so that the value lives until the loop ends; a temporary inside the range
    // expression could be gone before the first step.
    const AXAttributeRead read = ax().copyAttributeValue(element, attribute);
    for (const AXValue& value : *read.value->array()) list.push_back(*value.element());
    return list;
  }
  std::vector<std::uint32_t> listed() {
    std::vector<std::uint32_t> numbers;
    for (const AXElement& element : elements(ax().application(10), "AXWindows")) {
      // The low 32 bits of a window's token are its number; the mask drops whatever stands above
      // them.
      numbers.push_back(static_cast<std::uint32_t>(element.token() & 0xFFFFFFFF));
    }
    return numbers;
  }
  std::vector<std::string> menuTitles() {
    // Goes from the application to its menu bar, to the bar's first item, to that item's menu and
    // then to the entries. Taking the first child twice is enough because the Editor has the
    // Window menu alone.
    const AXElement bar =
        *ax().copyAttributeValue(ax().application(10), "AXMenuBar").value->element();
    const AXElement menu = elements(elements(bar, "AXChildren").front(), "AXChildren").front();
    std::vector<std::string> titles;
    for (const AXElement& item : elements(menu, "AXChildren")) {
      titles.push_back(*ax().copyAttributeValue(item, "AXTitle").value->string());
    }
    return titles;
  }
  std::optional<std::uint32_t> focused() { return ax().focusedWindow(10); }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

TEST_F(SimWindowAccessTest, WindowsOfSpacesNotShownAndMenuOnlyWindowsAreLeftOutOfTheWindowList) {
  EXPECT_EQ(listed(), (std::vector<std::uint32_t>{100, 103, 104, 105}));
  EXPECT_EQ(menuTitles(),
            (std::vector<std::string>{"Notes", "Away", "Hidden away", "Fixed", "Bare", "Panel"}));
  // The two absent windows differ: 102 is unknown to accessibility and reads as invalid, while 101
  // is merely on another Space and still answers through its element.
  EXPECT_EQ(ax().copyAttributeValue(window(102), "AXTitle").error, AXError::invalidUIElement);
  EXPECT_EQ(ax().copyAttributeValue(window(101), "AXTitle").value, AXValue("Away"));

  desktop.showSpace(1, 12);
  // Away joins at its place in the order. The windows that name no Space stay listed because they
  // go with the Space shown, and 102 remains left out.
  EXPECT_EQ(listed(), (std::vector<std::uint32_t>{100, 101, 103, 104, 105}));
}

TEST_F(SimWindowAccessTest, TellsWhatMayBeWritten) {
  struct Case {
    AXElement element;
    std::string attribute;
    AXError error;
    bool settable;
  };
  // A title shows that a known attribute may be unwritable: the question succeeds and the answer
  // is false. An error is kept for attributes or elements that do not exist.
  const std::vector<Case> cases = {
      {window(100), "AXFullScreen", AXError::success, true},
      {window(100), "AXMinimized", AXError::success, true},
      {window(100), "AXTitle", AXError::success, false},
      {window(103), "AXFullScreen", AXError::success, false},
      {window(104), "AXCloseButton", AXError::attributeUnsupported, false},
      {window(100), "AXNoSuchThing", AXError::attributeUnsupported, false},
      {ax().application(10), "AXFrontmost", AXError::success, true},
      {window(102), "AXFullScreen", AXError::invalidUIElement, false},
  };
  for (const Case& c : cases) {
    // Set again for each case, so that a true from the case before cannot remain when a call
    // fails.
    bool settable = false;
    EXPECT_EQ(ax().isAttributeSettable(c.element, c.attribute, settable), c.error) << c.attribute;
    EXPECT_EQ(settable, c.settable) << c.attribute;
  }
  // A read-only attribute reads and refuses writes.
  EXPECT_EQ(ax().copyAttributeValue(window(103), "AXFullScreen").value, AXValue(false));
  // The write fails with attributeUnsupported, although asking whether the same attribute is
  // settable succeeded.
  EXPECT_EQ(ax().setAttributeValue(window(103), "AXFullScreen", AXValue(true)),
            AXError::attributeUnsupported);
}

TEST_F(SimWindowAccessTest, PressingTheCloseButtonClosesTheWindow) {
  const auto button = ax().copyAttributeValue(window(100), "AXCloseButton");
  // Stops the test here if there is no button, because the lines below dereference it.
  ASSERT_TRUE(button.value && button.value->element());
  EXPECT_EQ(ax().copyAttributeValue(*button.value->element(), "AXSubrole").value,
            AXValue("AXCloseButton"));
  ASSERT_EQ(ax().performAction(*button.value->element(), "AXPress"), AXError::success);
  // The window is gone as soon as the press returns; the scheduler has not run in between.
  EXPECT_EQ(ax().copyAttributeValue(window(100), "AXTitle").error, AXError::invalidUIElement);
  // Focus passes over 101, on a Space not shown, and 102, unknown to accessibility, and lands on
  // Fixed.
  EXPECT_EQ(focused(), 103u);
  EXPECT_EQ(ax().copyAttributeValue(window(104), "AXCloseButton").error,
            AXError::attributeUnsupported);
}

TEST_F(SimWindowAccessTest, ObserversHearFocusChangesOnTheMainQueueWhileTheirSourceIsInTheRunLoop) {
  std::vector<AXElement> heard;
  auto observer = ax().createObserver(
      10, [&](const AXElement& element, const std::string& notification) {
        EXPECT_EQ(notification, "AXFocusedWindowChanged");
        EXPECT_TRUE(scheduler.isMainThread());
        heard.push_back(element);
      });
  ASSERT_TRUE(observer);
  ASSERT_EQ(observer->addNotification(ax().application(10), "AXFocusedWindowChanged"),
            AXError::success);

  // Not yet in the run loop: nothing.
  ax().performAction(window(103), "AXRaise");
  scheduler.runUntilIdle();
  EXPECT_TRUE(heard.empty());

  // A change made before this call is lost, not kept for later: the raise of Fixed above is
  // missing from what is heard below.
  observer->runLoopSource().addToMainRunLoop();
  ax().setAttributeValue(window(103), "AXMinimized", AXValue(true));  // focus goes to Notes
  ax().setAttributeValue(window(105), "AXMinimized", AXValue(true));  // not focused: no change
  // The writes took effect at once, but their notification waits on the main queue until the
  // scheduler runs.
  EXPECT_TRUE(heard.empty());
  scheduler.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<AXElement>{window(100)}));

  // One already on its way when the observer goes is still delivered; later ones are not.
  ax().performAction(window(104), "AXRaise");
  // Destroyed between two focus changes: the one to Bare is already queued and arrives, and the
  // one to Notes finds no observer.
  observer.reset();
  ax().performAction(window(100), "AXRaise");
  scheduler.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<AXElement>{window(100), window(104)}));
  EXPECT_EQ(ax().observerCount(), 0u);
}

TEST_F(SimWindowAccessTest, ObserversOfAnApplicationThatDoesNotAnswerTimeOut) {
  // There is no application 99, so no observer is made. For 30 one is made although the
  // application does not answer; the silence shows only when a notification is added.
  EXPECT_FALSE(ax().createObserver(99, [](const AXElement&, const std::string&) {}));
  auto observer = ax().createObserver(30, [](const AXElement&, const std::string&) {});
  ASSERT_TRUE(observer);
  AXError result = AXError::success;
  // The call waits for an answer, so it runs as a task of its own queue while the scheduler moves
  // the time forward.
  scheduler.queue("test").post([&] {
    AXElement app = ax().application(30);
    // In seconds, and set on the very element that is passed on: 0.2 gives the 200 milliseconds
    // measured below.
    app.setMessagingTimeout(0.2);
    result = observer->addNotification(app, "AXFocusedWindowChanged");
  });
  const TimePoint start = scheduler.now();
  scheduler.runUntilIdle();
  EXPECT_EQ(result, AXError::cannotComplete);
  EXPECT_EQ(scheduler.now() - start, milliseconds(200));
}

TEST(SimObserverLifetimeTest, AnObserverAndItsPendingNotificationsMayOutliveTheWorld) {
  // The scheduler and the observer are declared outside the inner block, so both are still there
  // after the desktop is destroyed at its end.
  ManualScheduler scheduler;
  int heard = 0;
  std::unique_ptr<AXObserver> observer;
  {
    SimDesktop desktop(scheduler);
    SimScenario::load(desktop, kSimWindowAccessWorld);
    observer = desktop.accessibility().createObserver(
        10, [&](const AXElement&, const std::string&) { ++heard; });
    ASSERT_EQ(observer->addNotification(desktop.accessibility().application(10),
                                        "AXFocusedWindowChanged"),
              AXError::success);
    observer->runLoopSource().addToMainRunLoop();
    // Queues a notification that nobody runs before the block ends, so it is still pending when
    // the world goes.
    desktop.accessibility().performAction(desktop.accessibility().windowElement(10, 103),
                                          "AXRaise");
  }
  scheduler.runUntilIdle();
  EXPECT_EQ(heard, 0);
  // The element is built by hand, as no world is left to give one. Any error will do here; what
  // matters is that the call returns and does not succeed.
  EXPECT_NE(observer->addNotification(AXElement(10, 0), "AXFocusedWindowChanged"),
            AXError::success);
  // Taking the source out and destroying the observer must also work without the world.
  observer->runLoopSource().removeFromMainRunLoop();
  observer.reset();
}

TEST_F(SimWindowAccessTest, TheProgramsOwnPanelsCannotBecomeMain) {
  ProcessInfo& process = desktop.process();
  EXPECT_TRUE(process.windowCanBecomeMain(100));
  EXPECT_FALSE(process.windowCanBecomeMain(105));
  // A number that belongs to no window answers false, like a panel.
  EXPECT_FALSE(process.windowCanBecomeMain(999));
  EXPECT_EQ(desktop.process().readsOffMainThread(), 0);
  // With another process as the program's own, window 100 is no longer its window, and the answer
  // turns from true to false.
  desktop.process().setProcessIdentifier(30);
  EXPECT_FALSE(process.windowCanBecomeMain(100));
}

}  // namespace
}  // namespace tarnwick
