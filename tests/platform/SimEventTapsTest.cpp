/*
 * Types on a simulated keyboard and checks which event taps see each key and what the applications
 * finally receive. A typed key passes the session taps in their order, then the taps of the
 * process it is bound for, and what is left is recorded as delivered to that process. A tap takes
 * part only while it is enabled and its run-loop source is in the main run loop, which install
 * sees to. Callbacks note their runs in the shared list seen, so its order is the order in which
 * the taps ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {
namespace {

// One bit for each event type a tap asks for: bits 10, 11 and 12 are key down, key up and flags
// changed. The notices that the system disabled a tap reach the callback although they lie outside
// this mask.
constexpr EventMask kKeys = 0x1C00;

// A tap whose run-loop source is in the main run loop, as a program installs one.
struct InstalledTap {
  // Declared before the source, so that the source is destroyed first, while its tap still exists.
  std::unique_ptr<EventTap> tap;
  std::unique_ptr<RunLoopSource> source;
};

class SimEventTapsTest : public ::testing::Test {
 protected:
  SimEventTapsTest() {
    for (auto [pid, name] : {std::pair{42, "Editor"}, std::pair{43, "Mail"}}) {
      SimApplication app;
      app.pid = pid;
      app.bundleIdentifier = std::string("com.example.") + name;
      app.name = name;
      desktop.addApplication(app);
    }
    desktop.setFrontApplication(42);
    SimKeyboard pc;
    pc.name = "PC Keyboard";
    keyboard = desktop.addKeyboard(pc);
  }

  // Takes over the tap and hands it back with its source. A null tap fails the test but does not
  // stop it, because ASSERT_TRUE cannot be used in a function that returns a value; the caller
  // then gets two null pointers.
  InstalledTap install(std::unique_ptr<EventTap> tap) {
    EXPECT_TRUE(tap);
    if (!tap) return {};
    auto source = tap->createRunLoopSource();
    source->addToMainRunLoop();
    return {std::move(tap), std::move(source)};
  }

  // A session tap that notes what it saw under `name`, then answers with `answer`.
  InstalledTap sessionTap(const std::string& name, TapPlacement placement,
                          std::function<TapAnswer(EventTapProxy&, Event&)> answer = nullptr) {
    return install(taps.create(TapLocation::session, placement, TapOptions::filter, kKeys,
                               [this, name, answer](EventTapProxy& proxy, std::uint32_t, Event& event) {
                                 seen.push_back(name);
                                 return answer ? answer(proxy, event) : TapAnswer::pass();
                               }));
  }

  std::vector<std::int64_t> deliveredKeys(std::int32_t pid) {
    std::vector<std::int64_t> keys;
    for (const auto& event : desktop.eventTaps().delivered(pid)) {
      keys.push_back(event.integerField(EventField::keyboardKeycode));
    }
    return keys;
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  EventTaps& taps = desktop.eventTaps();
  RegistryEntryID keyboard = 0;
  std::vector<std::string> seen;
};

TEST_F(SimEventTapsTest, KeyFromAKeyboardIsStampedAndDeliveredToTheFrontApplication) {
  // The clock is not moved again in this test, so the time read in the timestamp check is still
  // the time at which the key was typed.
  scheduler.advance(milliseconds(500));
  ASSERT_TRUE(desktop.eventTaps().typeOnKeyboard(keyboard, 8, true, EventFlag::control));
  desktop.eventTaps().typeOnKeyboard(keyboard, 59, true);  // Control: a modifier key
  const auto events = desktop.eventTaps().delivered(42);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type(), EventType::keyDown);
  EXPECT_EQ(events[0].flags(), EventFlag::control);
  // The stamped sender is not the ID that addKeyboard returned but the one two above it: a
  // keyboard with ID 100 would show as 102.
  EXPECT_EQ(events[0].integerField(EventField::senderID), static_cast<std::int64_t>(keyboard + 2));
  EXPECT_EQ(events[0].integerField(EventField::sourceUnixProcessID), 0);
  EXPECT_EQ(events[0].timestamp(), desktop.hid().nanoseconds(desktop.hid().ticksNow()));
  EXPECT_EQ(events[1].type(), EventType::flagsChanged);
  EXPECT_TRUE(desktop.eventTaps().delivered(43).empty());

  // Modifier keys are 54 (right Command) to 63 (fn); Escape (53) and F17 (64) are keys.
  for (std::uint16_t key : {53, 54, 63, 64}) desktop.eventTaps().typeOnKeyboard(keyboard, key, true);
  // Reading the deliveries does not empty them. The two earlier events stay at 0 and 1, so keys
  // 53, 54, 63 and 64 are at 2, 3, 4 and 5.
  const auto more = desktop.eventTaps().delivered(42);
  ASSERT_EQ(more.size(), 6u);
  EXPECT_EQ(more[2].type(), EventType::keyDown);
  EXPECT_EQ(more[3].type(), EventType::flagsChanged);
  EXPECT_EQ(more[4].type(), EventType::flagsChanged);
  EXPECT_EQ(more[5].type(), EventType::keyDown);
  EXPECT_FALSE(desktop.eventTaps().typeOnKeyboard(0x5555, 8, true));
}

TEST_F(SimEventTapsTest, TapsRunInStreamOrderAndProcessTapsOnlyForTheirProcess) {
  auto first = sessionTap("first", TapPlacement::tailAppend);
  auto head = sessionTap("head", TapPlacement::headInsert);
  auto tail = sessionTap("tail", TapPlacement::tailAppend);
  // Inserted at the head, yet it runs after all the session taps: the placement does not lift a
  // process tap above them.
  auto forEditor = install(taps.createForProcess(42, TapPlacement::headInsert, TapOptions::filter, kKeys,
                                                 [this](EventTapProxy&, std::uint32_t, Event&) {
                                                   seen.push_back("editor");
                                                   return TapAnswer::pass();
                                                 }));
  auto forMail = install(taps.createForProcess(43, TapPlacement::headInsert, TapOptions::filter, kKeys,
                                               [this](EventTapProxy&, std::uint32_t, Event&) {
                                                 seen.push_back("mail");
                                                 return TapAnswer::pass();
                                               }));
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  EXPECT_EQ(seen, (std::vector<std::string>{"head", "first", "tail", "editor"}));

  seen.clear();
  // Posting to a process skips the session taps and goes straight to the taps of that process,
  // which need not be in front.
  desktop.eventTaps().postToProcess(43, Event(EventType::keyDown));
  EXPECT_EQ(seen, (std::vector<std::string>{"mail"}));
}

// The taps run in the order they are created, each on what the one before it left. Key 8 gets the
// Command flag, becomes key 9 in a copy that keeps the flag, and is delivered. Key 7 passes the
// replacer unchanged and ends at the swallower, so one event is left.
TEST_F(SimEventTapsTest, AnswersChangeReplaceOrSwallowTheEvent) {
  auto changer = sessionTap("changer", TapPlacement::tailAppend, [](EventTapProxy&, Event& event) {
    event.setFlags(EventFlag::command);
    return TapAnswer::pass();
  });
  auto replacer = sessionTap("replacer", TapPlacement::tailAppend, [](EventTapProxy&, Event& event) {
    if (event.integerField(EventField::keyboardKeycode) != 8) return TapAnswer::pass();
    Event replacement = event;
    replacement.setIntegerField(EventField::keyboardKeycode, 9);
    return TapAnswer::replace(replacement);
  });
  auto swallower = sessionTap("swallower", TapPlacement::tailAppend, [](EventTapProxy&, Event& event) {
    return event.integerField(EventField::keyboardKeycode) == 7 ? TapAnswer::swallow() : TapAnswer::pass();
  });
  auto listener = install(taps.create(TapLocation::session, TapPlacement::tailAppend, TapOptions::listenOnly,
                                      kKeys, [](EventTapProxy&, std::uint32_t, Event&) {
                                        return TapAnswer::swallow();  // ignored
                                      }));
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  desktop.eventTaps().typeOnKeyboard(keyboard, 7, true);
  const auto events = desktop.eventTaps().delivered(42);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].integerField(EventField::keyboardKeycode), 9);
  EXPECT_EQ(events[0].flags(), EventFlag::command);
}

TEST_F(SimEventTapsTest, ATapHearsEventsOnlyWhileEnabledAndInTheRunLoop) {
  auto tap = taps.create(TapLocation::session, TapPlacement::headInsert, TapOptions::filter, kKeys,
                         [this](EventTapProxy&, std::uint32_t, Event&) {
                           seen.push_back("tap");
                           return TapAnswer::pass();
                         });
  ASSERT_TRUE(tap);
  EXPECT_TRUE(tap->isEnabled());
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  EXPECT_TRUE(seen.empty());  // no run-loop source yet

  auto source = tap->createRunLoopSource();
  source->addToMainRunLoop();
  tap->enable(false);
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  EXPECT_TRUE(seen.empty());
  tap->enable(true);
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  // One, not three: the two keys typed while the tap was not listening were not kept for it.
  EXPECT_EQ(seen.size(), 1u);

  // The source is still held and in the run loop here; destroying the tap is enough to take it off
  // the list and end its callbacks.
  tap.reset();  // invalidated
  EXPECT_TRUE(desktop.eventTaps().taps().empty());
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SimEventTapsTest, SystemDisablesATapAndTellsItsCallback) {
  std::vector<std::uint32_t> types;
  auto installed = install(taps.create(TapLocation::session, TapPlacement::headInsert, TapOptions::filter,
                                       kKeys, [&types](EventTapProxy&, std::uint32_t type, Event&) {
                                         types.push_back(type);
                                         return TapAnswer::pass();
                                       }));
  const auto id = desktop.eventTaps().taps().at(0).id;
  // The second argument picks the reason told to the callback: false gives the timeout, true the
  // user input.
  EXPECT_TRUE(desktop.eventTaps().disableBySystem(id, false));
  EXPECT_FALSE(installed.tap->isEnabled());
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  // A tap that is already disabled is told again, with the new reason. The key typed just before
  // is missing from types because the tap was off.
  EXPECT_TRUE(desktop.eventTaps().disableBySystem(id, true));
  EXPECT_EQ(types, (std::vector<std::uint32_t>{EventType::tapDisabledByTimeout, EventType::tapDisabledByUserInput}));
  installed.tap->enable(true);
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  EXPECT_EQ(types.back(), EventType::keyDown);
  EXPECT_FALSE(desktop.eventTaps().disableBySystem(id + 100, false));
}

TEST_F(SimEventTapsTest, ProxyPostsFollowTheCurrentEventThroughTheLaterTaps) {
  auto poster = sessionTap("poster", TapPlacement::tailAppend, [](EventTapProxy& proxy, Event& event) {
    if (event.integerField(EventField::keyboardKeycode) != 8) return TapAnswer::pass();
    Event chord(EventType::keyDown);
    chord.setIntegerField(EventField::keyboardKeycode, 9);
    proxy.postEvent(chord);
    return TapAnswer::swallow();
  });
  auto later = sessionTap("later", TapPlacement::tailAppend);
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true);
  // The posted key 9 starts at the tap after the poster; had it gone through all of them, poster
  // would be listed twice. The swallowed key 8 never reaches later, which is therefore listed
  // once.
  EXPECT_EQ(seen, (std::vector<std::string>{"poster", "later"}));
  EXPECT_EQ(deliveredKeys(42), (std::vector<std::int64_t>{9}));
}

TEST_F(SimEventTapsTest, TapsNeedAccessibility) {
  desktop.setPermissions({.accessibility = false});
  EXPECT_FALSE(taps.create(TapLocation::session, TapPlacement::headInsert, TapOptions::filter, kKeys,
                           [](EventTapProxy&, std::uint32_t, Event&) { return TapAnswer::pass(); }));
  // Access is given back first, so that the failure below comes from the forced one and not from
  // the missing permission.
  desktop.setPermissions({.accessibility = true});
  desktop.eventTaps().setTapCreationFails(true);
  EXPECT_FALSE(taps.createForProcess(42, TapPlacement::headInsert, TapOptions::filter, kKeys,
                                     [](EventTapProxy&, std::uint32_t, Event&) { return TapAnswer::pass(); }));
}

}  // namespace
}  // namespace tarnwick
