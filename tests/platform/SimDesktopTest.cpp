/*
 * Checks the simulated desktop as a whole: loading scenarios into it, making keyboard events,
 * running termination handlers and swapping in another defaults store. Scenario tests feed JSON to
 * the loader and then inspect the desktop, or catch ScenarioError and look for the part of the
 * message that locates the mistake. The remaining tests call the desktop's services directly and
 * use the manual scheduler for time.
 */
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
namespace {

// The desktop starts without a scenario, so a test loads one itself or works on the bare world.
// The scheduler comes first because the desktop keeps using it.
class SimDesktopTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

TEST_F(SimDesktopTest, DefaultScenarioDescribesAUsableWorld) {
  SimScenario::loadFile(desktop, TARNWICK_RESOURCE_DIR "/scenarios/default.json");
  ASSERT_EQ(desktop.displays().size(), 1u);
  EXPECT_GE(desktop.applications().size(), 3u);
  ASSERT_TRUE(desktop.frontApplication());
  // The front application is stored as a pid, so this checks that it refers to an application that
  // exists.
  EXPECT_TRUE(desktop.application(*desktop.frontApplication()));
  EXPECT_FALSE(desktop.keyboards().empty());
  EXPECT_FALSE(desktop.mice().empty());
  const auto display = desktop.displays().front();
  // Intersecting the two gives back the visible frame only if it lies wholly inside the display.
  EXPECT_EQ(display.frame.intersection(display.visibleFrame), display.visibleFrame);
}

TEST_F(SimDesktopTest, ScenarioReadsWindowsAndOptionalMembers) {
  SimScenario::load(desktop, R"({
    "displays": [{"id": 7, "frame": [0, 0, 800, 600]}],
    "applications": [{"pid": 12, "bundle": "com.example.notes", "name": "Notes", "policy": "accessory",
      "windows": [{"number": 3, "title": "Ideas", "frame": [10, 20, 300, 200], "minimized": true}]}],
    "front": 12,
    "pointer": [5, 6],
    "naturalScrolling": false,
    "permissions": {"accessibility": false, "inputMonitoring": true}
  })");
  EXPECT_FALSE(desktop.naturalScrolling());
  const auto display = desktop.displays().at(0);
  // The scenario leaves out visibleFrame, which then defaults to the whole frame.
  EXPECT_EQ(display.visibleFrame, display.frame);
  const auto app = desktop.application(12).value();
  EXPECT_EQ(app.policy, ActivationPolicy::accessory);
  ASSERT_EQ(app.windows.size(), 1u);
  EXPECT_EQ(app.windows[0].frame, (Rect{{10, 20}, {300, 200}}));
  EXPECT_TRUE(app.windows[0].minimized);
  // The scenario does not say this: a window loaded as minimized is taken off screen by the
  // loader.
  EXPECT_FALSE(app.windows[0].onScreen);
  EXPECT_EQ(desktop.pointer(), (Point{5, 6}));
  EXPECT_FALSE(desktop.permissions().accessibility);
  EXPECT_TRUE(desktop.permissions().inputMonitoring);
  // A permission left out of a given permissions object counts as not granted.
  EXPECT_FALSE(desktop.permissions().screenRecording);
}

TEST_F(SimDesktopTest, BrokenScenariosNameWhatIsWrong) {
  // Each pair holds a broken text and a fragment its message must contain. Most fragments are
  // paths such as displays[0].frame, so that the author of a scenario can find the spot.
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "not JSON"},
      {"[]", "expected an object"},
      {R"({"displays": [{"frame": [0,0,1,1]}]})", "displays[0]: missing \"id\""},
      {R"({"displays": [{"id": 1, "frame": [0,0,1]}]})", "displays[0].frame"},
      {R"({"displays": [{"id": -1, "frame": [0,0,1,1]}]})", "displays[0].id: out of range"},
      {R"({"applications": [{"pid": 1, "bundle": "b", "name": 3}]})", "applications[0].name"},
      {R"({"applications": [{"pid": 1.5, "bundle": "b", "name": "n"}]})", "applications[0].pid"},
      {R"({"keyboards": [{"name": "k", "transport": "serial"}]})", "unknown transport"},
      {R"({"front": 99})", "no application with pid 99"},
      {R"({"permissions": {"accessibility": 1}})", "expected true or false"},
      {R"({"naturalScrolling": "on"})", "naturalScrolling: expected true or false"},
  };
  for (const auto& [text, message] : cases) {
    ManualScheduler localScheduler;
    // Every case gets its own world, so what one broken text loaded before failing cannot reach
    // the next.
    SimDesktop world(localScheduler);
    try {
      SimScenario::load(world, text);
      // Reached only if the load did not throw; without it an accepted text would pass unnoticed.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ScenarioError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << text << " gave " << error.what();
    }
  }
}

TEST_F(SimDesktopTest, MissingScenarioFileIsAnError) {
  EXPECT_THROW(SimScenario::loadFile(desktop, "/nonexistent/scenario.json"), ScenarioError);
}

TEST_F(SimDesktopTest, KeyboardEventsAreMadeFromASourceOrFromNone) {
  // Moves the clock off zero so that the timestamp check means something: 3 ms is 3,000,000 ns.
  scheduler.advance(std::chrono::milliseconds(3));
  Event pressed(EventType::keyDown);
  pressed.setIntegerField(EventField::sourceStateID, 1);

  auto source = desktop.events().sourceFrom(pressed);
  ASSERT_TRUE(source);
  auto fromSource = desktop.events().createKeyboardEvent(&*source, 8, true);
  ASSERT_TRUE(fromSource);
  EXPECT_EQ(fromSource->type(), EventType::keyDown);
  EXPECT_EQ(fromSource->integerField(EventField::keyboardKeycode), 8);
  // The state ID travels from the original event through the source into the new event. Without a
  // source, the field is absent rather than zero.
  EXPECT_EQ(fromSource->integerField(EventField::sourceStateID), 1);
  EXPECT_EQ(fromSource->timestamp(), 3'000'000u);
  EXPECT_EQ(fromSource->flags(), 0u);

  auto fromNone = desktop.events().createKeyboardEvent(nullptr, 9, false);
  ASSERT_TRUE(fromNone);
  EXPECT_EQ(fromNone->type(), EventType::keyUp);
  EXPECT_FALSE(fromNone->hasField(EventField::sourceStateID));

  // One switch makes both steps fail, and each reports it with an empty result.
  desktop.setEventCreationFails(true);
  EXPECT_FALSE(desktop.events().sourceFrom(pressed));
  EXPECT_FALSE(desktop.events().createKeyboardEvent(nullptr, 9, true));
}

TEST_F(SimDesktopTest, CharactersApplyOnlyTheFlagsGiven) {
  auto event = desktop.events().createKeyboardEvent(nullptr, 0, true).value();
  // The event carries shift and command, but the characters depend on the flags passed in: key 0
  // gives "a" with none and "A" with shift. An event that is not a key event gives no characters.
  event.setFlags(EventFlag::shift | EventFlag::command);
  EXPECT_EQ(desktop.events().characters(event, 0), "a");
  EXPECT_EQ(desktop.events().characters(event, event.flags() & EventFlag::shift), "A");
  EXPECT_FALSE(desktop.events().characters(Event(EventType::scrollWheel), 0));
}

TEST_F(SimDesktopTest, TerminationRunsHandlersOnce) {
  int ran = 0;
  // The subscription must be held, because dropping it removes the handler.
  Subscription subscription = desktop.lifecycle().onWillTerminate([&] { ++ran; });
  desktop.lifecycle().terminate();
  desktop.lifecycle().terminate();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(desktop.terminationRequested());
}

TEST_F(SimDesktopTest, TerminationSkipsHandlersWhoseSubscriptionIsGone) {
  // The handlers add 1, 10 and 100, so a wrong total tells which one ran: 101, for example, would
  // mean the reset one was still called.
  int ran = 0;
  Subscription kept = desktop.lifecycle().onWillTerminate([&] { ++ran; });
  desktop.lifecycle().onWillTerminate([&] { ran += 100; }).reset();
  {
    Subscription scoped = desktop.lifecycle().onWillTerminate([&] { ran += 10; });
  }
  desktop.lifecycle().terminate();
  EXPECT_EQ(ran, 1);
}

TEST_F(SimDesktopTest, PlatformServesTheWorldUnlessRealServicesStandIn) {
  SimUserDefaults real;
  // The same platform call is made before and after the switch. The first write reaches the
  // desktop's own store and the second reaches the replacement, with neither overwriting the
  // other.
  desktop.platform().defaults.setValue("k", std::string("world"));
  desktop.serveDefaultsFrom(real);
  desktop.platform().defaults.setValue("k", std::string("real"));
  EXPECT_EQ(desktop.defaults().string("k"), "world");
  EXPECT_EQ(real.string("k"), "real");
}

}  // namespace
}  // namespace tarnwick
