/*
 * Drives AppKeyboardEvents on a simulated desktop and checks which keyboard events posted to one
 * watched process reach its handler. Events carrying the program's own marker pass by, and so do
 * those matching a note that noteForwarded took when the session tap let them through. Such a
 * match uses the note up, so the tests read forwardedCount beside the handled list to see both
 * sides of it. The fixture's handler records the process and key code, then gives whatever answer
 * the test has set. A test calls watch first, since the tap on the process exists only while one
 * is watched.
 */
#include "services/input/AppKeyboardEvents.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/input/OwnEventMarker.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kEditor = 42;
constexpr std::int32_t kAppKeyboardEventsMail = 43;

// Takes the timestamp from the caller because notes are matched on it: two events built separately
// count as the same one only if time, type and key code agree.
Event keyEvent(std::uint32_t type, std::int64_t keyCode, std::uint64_t timestamp) {
  Event event(type);
  event.setIntegerField(EventField::keyboardKeycode, keyCode);
  event.setTimestamp(timestamp);
  return event;
}

class AppKeyboardEventsTest : public ::testing::Test {
 protected:
  AppKeyboardEventsTest() {
    // Two processes, so that a test can move the watch from one to the other and still post to the
    // first.
    for (auto pid : {kEditor, kAppKeyboardEventsMail}) {
      SimApplication app;
      app.pid = pid;
      desktop.addApplication(app);
    }
    desktop.setFrontApplication(kEditor);
    SimKeyboard pc;
    pc.name = "PC Keyboard";
    keyboard = desktop.addKeyboard(pc);
  }

  // A session tap standing in for the engine's: Control+C becomes Command+C, with the pressed
  // event's timestamp; whatever it lets through is noted.
  void installSessionTap() {
    // The mask sets bits 10, 11 and 12, the same value the process tap is expected to use, so both
    // taps see the same kinds of event.
    sessionTap = desktop.eventTaps().create(
        TapLocation::session, TapPlacement::headInsert, TapOptions::filter, 0x1C00,
        [this](EventTapProxy&, std::uint32_t, Event& event) {
          TapAnswer answer = TapAnswer::pass();
          // The flags must equal Control exactly; Control+Shift+C, for example, would go through
          // unchanged.
          if (event.integerField(EventField::keyboardKeycode) == 8 &&
              event.flags() == EventFlag::control) {
            // A copy keeps the key code and timestamp, so only the flags differ from the pressed
            // event and the note still matches on arrival.
            Event replacement = event;
            replacement.setFlags(EventFlag::command);
            answer = TapAnswer::replace(replacement);
          }
          // The note is taken of the event as it leaves, after any replacement, and before the
          // process tap can see it. An answer with no outgoing event leaves no note.
          if (const Event* outgoing = answer.outgoing(event)) appEvents.noteForwarded(*outgoing);
          return answer;
        });
    sessionSource = sessionTap->createRunLoopSource();
    sessionSource->addToMainRunLoop();
  }

  std::vector<Event> delivered() { return desktop.eventTaps().delivered(kEditor); }

  // Finds the first tap bound to a process, passing over the session tap, which has none. The
  // result is a copy, so call it again after a change to see the new state.
  std::optional<SimTapInfo> processTap() {
    for (const auto& tap : desktop.eventTaps().taps()) {
      if (tap.pid) return tap;
    }
    return std::nullopt;
  }

  // Members are destroyed in reverse order, so the session tap goes before the appEvents its
  // callback writes to, and appEvents before the desktop whose taps it uses.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  RegistryEntryID keyboard = 0;
  std::vector<std::pair<std::int32_t, std::int64_t>> handled;  // pid, key code
  // Read anew at each handler call, so a test may change it between two posted events.
  TapAnswer handlerAnswer = TapAnswer::pass();
  AppKeyboardEvents appEvents{
      desktop.eventTaps(), [this](std::uint32_t, Event& event, std::int32_t pid) {
        handled.emplace_back(pid, event.integerField(EventField::keyboardKeycode));
        return handlerAnswer;
      }};
  std::unique_ptr<EventTap> sessionTap;
  std::unique_ptr<RunLoopSource> sessionSource;
};

// Each typed event is noted by the session tap and then recognised by the process tap. Without the
// notes all three would have gone to the handler.
TEST_F(AppKeyboardEventsTest, EventsTheSessionTapLetThroughPassUntouched) {
  installSessionTap();
  appEvents.watch(kEditor);
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, true, EventFlag::control);
  desktop.eventTaps().typeOnKeyboard(keyboard, 8, false, EventFlag::control);
  desktop.eventTaps().typeOnKeyboard(keyboard, 59, true, EventFlag::control);
  EXPECT_TRUE(handled.empty());
  // Three notes were taken and three used up; one left over would mean an event had not been
  // recognised.
  EXPECT_EQ(appEvents.forwardedCount(), 0u);
  const auto events = delivered();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].flags(), EventFlag::command);  // replaced once, not remapped again
}

TEST_F(AppKeyboardEventsTest, OwnEventsPassAndOthersGoToTheHandler) {
  appEvents.watch(kEditor);
  Event own = keyEvent(EventType::keyDown, 9, 100);
  own.setIntegerField(EventField::sourceUserData, kOwnEventMarker);
  desktop.eventTaps().postToProcess(kEditor, own);
  EXPECT_TRUE(handled.empty());

  // With the handler swallowing, delivery tells the two paths apart: key 9 skipped the handler and
  // arrives, key 7 went through it and does not.
  handlerAnswer = TapAnswer::swallow();
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 7, 200));
  EXPECT_EQ(handled, (std::vector<std::pair<std::int32_t, std::int64_t>>{{kEditor, 7}}));
  ASSERT_EQ(delivered().size(), 1u);
  EXPECT_EQ(delivered()[0].integerField(EventField::keyboardKeycode), 9);

  // Mouse events are not its business.
  desktop.eventTaps().postToProcess(kEditor, Event(EventType::leftMouseDown));
  EXPECT_EQ(handled.size(), 1u);
}

// One note stands against four events. The key up differs in type and key 7 in key code, so both
// are handled and leave the note in place; the first matching key down uses it up, and the second
// finds none. That makes three handled events out of four.
TEST_F(AppKeyboardEventsTest, AStampMatchesTimeTypeAndKeyOnce) {
  appEvents.watch(kEditor);
  appEvents.noteForwarded(keyEvent(EventType::keyDown, 8, 500));
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyUp, 8, 500));  // other type
  // Another key of the same moment: a noted event that went elsewhere must not swallow it.
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 7, 500));
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 8, 500));
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 8, 500));  // used up
  EXPECT_EQ(handled, (std::vector<std::pair<std::int32_t, std::int64_t>>{
                         {kEditor, 8}, {kEditor, 7}, {kEditor, 8}}));
}

// The list holds 64 notes, so noting times 1 to 65 drops time 1. The event of time 1 is then
// handled, while 2 and 65 match, leaving 64 - 2 = 62 notes.
TEST_F(AppKeyboardEventsTest, The65thNotePushesOutTheOldest) {
  appEvents.watch(kEditor);
  for (std::uint64_t time = 1; time <= 65; ++time)
    appEvents.noteForwarded(keyEvent(EventType::keyDown, 0, time));
  EXPECT_EQ(appEvents.forwardedCount(), 64u);
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 0, 1));
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 0, 2));
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 0, 65));
  EXPECT_EQ(handled.size(), 1u);  // only the pushed-out one
  EXPECT_EQ(appEvents.forwardedCount(), 62u);
}

TEST_F(AppKeyboardEventsTest, WatchingFollowsTheProcessAndKeepsStateForTheSameOne) {
  appEvents.watch(kEditor);
  const auto first = processTap();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pid, kEditor);
  EXPECT_TRUE(first->enabled && first->inRunLoop);
  EXPECT_EQ(first->mask, 0x1C00u);

  appEvents.noteForwarded(keyEvent(EventType::keyDown, 0, 1));
  appEvents.watch(kEditor);
  // The same tap id shows that watching the same process again keeps the tap instead of building a
  // new one, and the note survives with it.
  EXPECT_EQ(processTap()->id, first->id);
  EXPECT_EQ(appEvents.forwardedCount(), 1u);

  appEvents.watch(kAppKeyboardEventsMail);
  EXPECT_EQ(processTap()->pid, kAppKeyboardEventsMail);
  // Notes belong to the process that was watched, so moving to another drops them.
  EXPECT_EQ(appEvents.forwardedCount(), 0u);
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 3, 9));
  EXPECT_TRUE(handled.empty());

  appEvents.watch(std::nullopt);
  EXPECT_FALSE(processTap());
  EXPECT_EQ(appEvents.watchedProcess(), std::nullopt);

  // Idle, notes still collect until the next re-target.
  appEvents.noteForwarded(keyEvent(EventType::keyDown, 0, 1));
  EXPECT_EQ(appEvents.forwardedCount(), 1u);
}

// The other tap was there first and swallows all it gets, so the handler can see key 7 only if the
// later tap was put in front of it.
TEST_F(AppKeyboardEventsTest, ItsTapGoesAheadOfTheProcessesOtherTaps) {
  auto other = desktop.eventTaps().createForProcess(
      kEditor, TapPlacement::headInsert, TapOptions::filter, 0x1C00,
      [](EventTapProxy&, std::uint32_t, Event&) { return TapAnswer::swallow(); });
  auto otherSource = other->createRunLoopSource();
  otherSource->addToMainRunLoop();
  appEvents.watch(kEditor);
  desktop.eventTaps().postToProcess(kEditor, keyEvent(EventType::keyDown, 7, 200));
  EXPECT_EQ(handled, (std::vector<std::pair<std::int32_t, std::int64_t>>{{kEditor, 7}}));
}

TEST_F(AppKeyboardEventsTest, SystemDisablingEmptiesTheNotesAndReEnables) {
  appEvents.watch(kEditor);
  appEvents.noteForwarded(keyEvent(EventType::keyDown, 0, 1));
  // The checks follow without running the scheduler, so the notes must be dropped and the tap
  // enabled again while the notice is being delivered.
  desktop.eventTaps().disableBySystem(processTap()->id, false);
  EXPECT_EQ(appEvents.forwardedCount(), 0u);
  EXPECT_TRUE(processTap()->enabled);
}

// A failed attempt must not record the process as watched: the second call names the same process
// and would otherwise be taken for a repeat that needs no new tap.
TEST_F(AppKeyboardEventsTest, WithoutATapNothingIsWatched) {
  desktop.eventTaps().setTapCreationFails(true);
  appEvents.watch(kEditor);
  EXPECT_EQ(appEvents.watchedProcess(), std::nullopt);
  desktop.eventTaps().setTapCreationFails(false);
  appEvents.watch(kEditor);
  EXPECT_EQ(appEvents.watchedProcess(), kEditor);
}

TEST_F(AppKeyboardEventsTest, DestroyingRemovesTheTap) {
  // The handler may be empty here because no event is posted. The fixture's own appEvents watches
  // nothing, so the tap found is this one's.
  auto events = std::make_unique<AppKeyboardEvents>(desktop.eventTaps(), nullptr);
  events->watch(kAppKeyboardEventsMail);
  EXPECT_TRUE(processTap());
  events.reset();
  EXPECT_FALSE(processTap());
}

}  // namespace
}  // namespace tarnwick
