/*
 * Drives the picker through a fake panel and a simulated desktop, from opening it to what ends up
 * on the pasteboard and which keystrokes are delivered. A key press returns at once, telling
 * whether the picker took the key; loading, writing and pasting run later on the scheduler. So
 * tests call settle() to see a result, or act between press() and settle() to disturb work in
 * progress. The history and the picker share one simulated world, in which copies and pastes pile
 * up during a test.
 */
#include "services/clipboard/ClipboardPicker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/EventFlags.h"
#include "services/input/OwnEventMarker.h"
#include "support/ClipboardWorld.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using test_support::ClipboardWorld;
using test_support::titles;

constexpr std::uint64_t kCommand = EventFlag::command;
constexpr std::uint64_t kOption = EventFlag::option;
constexpr std::uint64_t kShift = EventFlag::shift;

// Stands in for the real panel: shows nothing, remembers what it was told.
class FakePanel final : public ClipboardPanel {
 public:
  bool isVisible() const override { return visible; }
  void setContent(ClipboardPanelContent shown) override { content.emplace(std::move(shown)); }
  void removeContent() override { content.reset(); }
  void setFrameOrigin(Point point) override { origin = point; }
  void makeKeyAndOrderFront() override { visible = true; }
  void orderOut() override { visible = false; }
  // Keeps the handlers so that a test can deliver keys and the loss of key status itself, as the
  // system would.
  void setHandlers(std::function<bool(const PickerKey&)> key,
                   std::function<void()> resign) override {
    handleKey = std::move(key);
    didResignKey = std::move(resign);
  }

  bool visible = false;
  std::optional<ClipboardPanelContent> content;
  std::optional<Point> origin;
  std::function<bool(const PickerKey&)> handleKey;
  std::function<void()> didResignKey;
};

class ClipboardPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    history = world.makeHistory();
    history->configure(ClipboardWorld::capturing(), false);
    settle();
    // The factory passes ownership to the picker and keeps a plain pointer for looking inside.
    // That pointer stays null until the picker asks for its panel.
    picker = std::make_unique<ClipboardPicker>(*history, world.desktop.platform(), [this] {
      auto made = std::make_unique<FakePanel>();
      panel = made.get();
      ++panelsMade;
      return made;
    });
  }

  void settle() { world.scheduler.runUntilIdle(); }
  // The last text ends up as the first row: copying one and then two lists two above one.
  void copies(std::initializer_list<const char*> texts) {
    for (const char* text : texts) world.copy(text);
  }
  // Toggles like the picker's own show(): a call while the panel is visible closes it.
  void show(bool pasteByDefault = false) {
    picker->show(pasteByDefault, nullptr);
    settle();
  }
  // The key as the platform reports it, with what a digit or letter types.
  bool press(std::uint16_t keyCode, std::uint64_t flags = 0, std::string characters = {}) {
    // Before a panel exists the key counts as not taken, so a forgotten show() fails an
    // EXPECT_TRUE instead of crashing.
    if (!panel || !panel->handleKey) return false;
    return panel->handleKey(PickerKey{keyCode, flags, std::move(characters)});
  }
  bool pressDigit(int digit, std::uint64_t flags) {
    // Indexed by the digit, because the codes do not follow the digits in order: 5 is 23 and 6 is
    // 22.
    static constexpr std::uint16_t codes[] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
    return press(codes[digit], flags, std::to_string(digit));
  }
  ClipSelection& selection() { return *picker->selection(); }
  std::string selectedTitle() {
    for (const auto& entry : history->entries()) {
      if (entry.id == selection().id()) return entry.title;
    }
    return {};
  }
  std::string pasteboardText() {
    const auto data = world.desktop.pasteboard().data(0, PasteboardType::string);
    return data ? std::string(data->begin(), data->end()) : std::string();
  }
  std::vector<SimPaste> pastesInNotes() {
    return world.desktop.pasteboard().pastes(ClipboardWorld::notes);
  }

  // The order of these members matters: destruction runs backwards, so the picker goes before the
  // history it refers to, and both before the world they run on.
  ClipboardWorld world;
  std::unique_ptr<ClipboardHistory> history;
  std::unique_ptr<ClipboardPicker> picker;
  // Owned by the picker, so it dangles once the picker is reset.
  FakePanel* panel = nullptr;
  int panelsMade = 0;
};

TEST_F(ClipboardPickerTest, ShowingTogglesAndEachShowingStartsAfresh) {
  copies({"one", "two"});
  show();
  ASSERT_TRUE(picker->isVisible());
  ASSERT_TRUE(panel->content);
  EXPECT_EQ(selectedTitle(), "two");
  EXPECT_EQ(panel->content->selection, picker->selection());
  // The entries run two, one, so both the query and the selected row now differ from what a new
  // showing must start with.
  selection().setQuery("one");
  selection().setID(history->entries()[1].id);

  show();
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(panel->content) << "the view goes with the showing";
  show();
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(selection().query(), "");
  EXPECT_EQ(selectedTitle(), "two");
  EXPECT_EQ(panelsMade, 1) << "one panel, reused";
}

TEST_F(ClipboardPickerTest, ThePanelIsCentredOnTheVisibleFrameOfTheScreenUnderThePointer) {
  // A second display left of the main one, lower down; the pointer in top-left coordinates.
  world.desktop.addDisplay({.id = 2,
                            .frame = {{-1000, -200}, {1000, 700}},
                            .visibleFrame = {{-1000, -200}, {1000, 675}}});
  // The expected origin is the centre of the visible frame less half the panel, 245 by 195. The
  // second display's visible frame runs from -200 to 475 vertically, so its centre is 137.5 and
  // the origin -57.5; the full frame would have its centre at 150 instead.
  struct Case {
    Point pointer;
    Point origin;
  };
  const Case cases[] = {
      {{700, 400}, {720 - 245, 472.5 - 195}},    // on the main display
      {{-500, 800}, {-500 - 245, 137.5 - 195}},  // on the second, below the main one's bottom edge
      {{5000, 5000}, {720 - 245, 472.5 - 195}},  // on none: the main display
  };
  for (const Case& c : cases) {
    world.desktop.setPointer(c.pointer);
    show();
    ASSERT_TRUE(panel->origin);
    EXPECT_EQ(*panel->origin, c.origin) << c.pointer.x << ", " << c.pointer.y;
    // Without this the next show() would close the panel instead of placing it again.
    picker->dismiss();
  }
}

TEST_F(ClipboardPickerTest, KeysMoveTheSelectionWithinTheMatchingRows) {
  copies({"alpha", "beta", "gamma", "delta"});
  show();
  EXPECT_EQ(selectedTitle(), "delta");
  EXPECT_TRUE(press(126));
  EXPECT_EQ(selectedTitle(), "delta") << "Up on the first row stays";
  // Three presses reach the last of the four rows; the fourth has nowhere to go, yet the picker
  // still takes it.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(press(125));
  EXPECT_EQ(selectedTitle(), "alpha") << "Down on the last row stays";
  EXPECT_FALSE(press(125, EventFlag::control));

  // The selected row filtered out: keys act from the first row that is listed.
  selection().setQuery("ta");
  // The query leaves delta and beta while alpha is still selected; Down counts from delta and so
  // lands on beta.
  EXPECT_TRUE(press(125));
  EXPECT_EQ(selectedTitle(), "beta");
}

TEST_F(ClipboardPickerTest, KeysThatAreNotThePickersGoToTheSearchField) {
  show();
  // An empty history: only Escape is the picker's.
  EXPECT_FALSE(press(36));
  EXPECT_FALSE(press(125));
  EXPECT_FALSE(pressDigit(1, kCommand));
  copies({"one", "two", "three"});
  // Keys 35 and 51 belong to the picker only with Option, and Return only with the modifiers that
  // name a choice; close variants must pass through.
  const std::pair<std::uint16_t, std::uint64_t> others[] = {
      {36, kShift}, {36, kCommand}, {76, EventFlag::control}, {35, 0}, {51, 0}, {0, kOption}};
  for (const auto& [key, flags] : others) EXPECT_FALSE(press(key, flags)) << key << " " << flags;
  EXPECT_FALSE(pressDigit(4, kCommand)) << "three rows";
  EXPECT_FALSE(pressDigit(0, kCommand));
  // Key 18 is also the one pressDigit() uses for 1, so the picker must go by the character typed
  // and not by the key code.
  EXPECT_FALSE(press(18, kOption | kShift, "!")) << "Shift+1 types no digit here";
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(press(53, kCommand));
  EXPECT_FALSE(picker->isVisible());
}

TEST_F(ClipboardPickerTest, ReturnCopiesAndClosesWithoutAPaste) {
  copies({"older", "newer"});
  show();
  EXPECT_TRUE(press(125));
  EXPECT_TRUE(press(36));
  settle();
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(pasteboardText(), "older");
  EXPECT_TRUE(pastesInNotes().empty());
  // Restoring an entry moves it to the top, so the list order confirms that the older one was
  // chosen.
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"older", "newer"}));
}

TEST_F(ClipboardPickerTest, OptionReturnPastesIntoTheApplicationThatWasInFront) {
  copies({"pasted text", "newer"});
  show();
  world.desktop.eventTaps().clearDelivered();
  EXPECT_TRUE(press(125));
  EXPECT_FALSE(press(36, kOption | EventFlag::control | kShift));
  EXPECT_TRUE(press(36, kOption));
  settle();
  EXPECT_FALSE(picker->isVisible());
  const auto pastes = pastesInNotes();
  ASSERT_EQ(pastes.size(), 1u);
  EXPECT_EQ(pastes[0].text, "pasted text");
  EXPECT_EQ(pastes[0].sourceUserData, kOwnEventMarker);
  const auto events = world.desktop.eventTaps().delivered(ClipboardWorld::notes);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type(), EventType::keyDown);
  EXPECT_EQ(events[1].type(), EventType::keyUp);
  // Option was held for the choice and must not leak into the keystroke, or the application would
  // receive a different shortcut.
  for (const Event& event : events) {
    EXPECT_EQ(event.flags(), kCommand) << "Command alone";
    EXPECT_EQ(event.integerField(EventField::keyboardKeycode), 9);
    EXPECT_EQ(event.integerField(EventField::sourceUserData), kOwnEventMarker);
  }
}

TEST_F(ClipboardPickerTest, NumberKeysChooseARowWithTheirModifiersChoice) {
  copies({"third", "second", "first"});
  struct Case {
    std::uint64_t flags;
    bool pasteByDefault;
    bool pastes;
  };
  // Command takes the default and Option the opposite, so a paste follows when exactly one of the
  // two, Option or pasteByDefault, applies.
  const Case cases[] = {
      {kCommand, false, false},
      {kCommand, true, true},
      {kOption, false, true},
      {kOption, true, false},
  };
  for (const Case& c : cases) {
    show(c.pasteByDefault);
    // The four passes choose third, second, first and third again, as each one reorders the rows;
    // a title fixed before the loop would fail on the second pass.
    const std::string third = history->entries()[2].title;  // a restored entry moves to the top
    const auto before = pastesInNotes().size();
    EXPECT_TRUE(pressDigit(3, c.flags));
    settle();
    EXPECT_EQ(pasteboardText(), third);
    EXPECT_EQ(pastesInNotes().size(), before + (c.pastes ? 1 : 0))
        << c.flags << " " << c.pasteByDefault;
    EXPECT_FALSE(picker->isVisible());
  }
}

TEST_F(ClipboardPickerTest, PlainPasteWritesOnlyTheText) {
  world.desktop.pasteboard().copy(
      {.items = {PasteboardItem{
           {{"public.utf8-plain-text", Data{'h', 'i'}}, {"public.html", Data{'<', 'b', '>'}}}}}});
  // This copy bypasses copies() because it needs two formats, so the clock is moved by hand to let
  // the history pick it up.
  world.scheduler.advance(milliseconds(500));
  settle();
  show();
  EXPECT_TRUE(press(36, kOption | kShift));
  settle();
  const auto items = world.desktop.pasteboard().items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].formats.size(), 1u);
  EXPECT_EQ(pastesInNotes().size(), 1u);
}

// What happens after the picker opened that leaves no paste possible: the program loses
// Accessibility, another application comes to the front, or the one that was in front quits.
struct PasteRoute {
  // Becomes part of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  void (*change)(SimDesktop& desktop);
  std::string_view notice;  // what a paste chosen afterwards says
};

const PasteRoute kAccessibilityWithdrawn{
    "AccessibilityWithdrawn",
    [](SimDesktop& desktop) { desktop.setPermissions({.accessibility = false}); },
    ClipboardPicker::accessibilityNotice};
const PasteRoute kAnotherApplicationInFront{
    "AnotherApplicationInFront",
    [](SimDesktop& desktop) { desktop.setFrontApplication(ClipboardWorld::mail); },
    ClipboardPicker::lostFocusNotice};
const PasteRoute kTheApplicationQuit{
    "TheApplicationQuit",
    [](SimDesktop& desktop) { desktop.terminateApplication(ClipboardWorld::notes); },
    ClipboardPicker::lostFocusNotice};

class ClipboardPickerRouteTest : public ClipboardPickerTest,
                                 public ::testing::WithParamInterface<PasteRoute> {
 protected:
  // Settling here also runs work queued before the change, so a choice made just before it is
  // carried to its end under the new conditions.
  void change() {
    GetParam().change(world.desktop);
    settle();
  }
  // Looks at all three applications, so a keystroke that went to the one now in front is caught
  // too.
  void expectNoPaste() {
    for (std::int32_t pid : {ClipboardWorld::notes, ClipboardWorld::mail, ClipboardWorld::vault})
      EXPECT_TRUE(world.desktop.pasteboard().pastes(pid).empty()) << pid;
  }
};
std::string routeName(const ::testing::TestParamInfo<PasteRoute>& info) { return info.param.name; }

// A paste chosen afterwards is refused with its reason and the panel stays; copying still works,
// and starts without the old notice.
class ClipboardPickerRefusalTest : public ClipboardPickerRouteTest {};

TEST_P(ClipboardPickerRefusalTest, APasteSaysWhyNotAndCopyStillWorks) {
  copies({"text"});
  show();
  change();
  const auto count = world.desktop.pasteboard().changeCount();
  EXPECT_TRUE(press(36, kOption));
  settle();
  EXPECT_EQ(selection().notice(), std::string(GetParam().notice));
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(world.desktop.pasteboard().changeCount(), count) << "nothing copied";

  EXPECT_TRUE(press(36));
  // Checked before settling: the notice goes as soon as the new choice is made, and the showing
  // ends once the copy is done.
  EXPECT_EQ(selection().notice(), std::nullopt);
  settle();
  EXPECT_EQ(pasteboardText(), "text");
  EXPECT_FALSE(picker->isVisible());
  expectNoPaste();
}

INSTANTIATE_TEST_SUITE_P(Routes, ClipboardPickerRefusalTest,
                         ::testing::Values(kAccessibilityWithdrawn, kAnotherApplicationInFront,
                                           kTheApplicationQuit),
                         routeName);

// The application leaves the front, or quits, after a paste was chosen and before its keystroke:
// the entry is on the pasteboard all the same, and no keystroke goes anywhere.
class ClipboardPickerDestinationGoneTest : public ClipboardPickerRouteTest {};

TEST_P(ClipboardPickerDestinationGoneTest, TheEntryIsCopiedAndNotPasted) {
  copies({"text"});
  show(true);
  EXPECT_TRUE(press(36));  // chosen while the application is in front: the entry loads...
  change();                // ...and is written, the keystroke left for a later turn
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(pasteboardText(), "text");
  expectNoPaste();
}

INSTANTIATE_TEST_SUITE_P(Routes, ClipboardPickerDestinationGoneTest,
                         ::testing::Values(kAnotherApplicationInFront, kTheApplicationQuit),
                         routeName);

TEST_F(ClipboardPickerTest, ClosingWhileAnEntryLoadsWritesAndPastesNothing) {
  copies({"chosen", "top"});
  show(true);
  const auto change = world.desktop.pasteboard().changeCount();
  EXPECT_TRUE(press(125));
  EXPECT_TRUE(press(36));
  // There is no settle() between the keys, so the entry is still loading when Escape closes the
  // picker.
  EXPECT_TRUE(press(53));
  settle();
  EXPECT_EQ(world.desktop.pasteboard().changeCount(), change);
  EXPECT_TRUE(pastesInNotes().empty());
  EXPECT_EQ(titles(*history), (std::vector<std::string>{"top", "chosen"}));

  // Losing key status closes the visible picker the same way.
  show(true);
  EXPECT_TRUE(press(36));
  panel->didResignKey();
  settle();
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(world.desktop.pasteboard().changeCount(), change);
}

TEST_F(ClipboardPickerTest, OnlyTheLastOfTwoQuickChoicesIsWrittenAndPasted) {
  copies({"first choice", "second choice"});
  show(true);
  // Row 2 is the first choice and row 1 the second. Both are pressed before any queued work runs,
  // so the earlier choice must be dropped rather than carried out as well.
  EXPECT_TRUE(pressDigit(2, kCommand));
  EXPECT_TRUE(pressDigit(1, kCommand));
  settle();
  EXPECT_EQ(pasteboardText(), "second choice");
  const auto pastes = pastesInNotes();
  ASSERT_EQ(pastes.size(), 1u);
  EXPECT_EQ(pastes[0].text, "second choice");
}

TEST_F(ClipboardPickerTest, OptionDeleteDeletesOnlyWhileTheSearchIsEmptyAndOptionPPins) {
  copies({"keep", "delete me"});
  show();
  // The query matches the selected row, which therefore stays listed: it is the non-empty search
  // alone that keeps the entry from being deleted.
  selection().setQuery("me");
  EXPECT_FALSE(press(51, kOption)) << "it edits the search";
  settle();
  EXPECT_EQ(history->entries().size(), 2u);

  selection().setQuery("");
  EXPECT_TRUE(press(51, kOption));
  settle();
  EXPECT_EQ(titles(*history), std::vector<std::string>{"keep"});
  EXPECT_TRUE(press(35, kOption));
  settle();
  EXPECT_TRUE(history->entries()[0].pinned);
  EXPECT_FALSE(press(35, kCommand));
}

TEST_F(ClipboardPickerTest, ARestoreFailureIsShownInItsShowingOnly) {
  copies({"gone"});
  show();
  const ClipboardEntry gone = history->entries()[0];
  history->remove(gone);  // deleted elsewhere while the picker still lists it
  EXPECT_TRUE(press(36));
  settle();
  EXPECT_EQ(selection().notice(), std::string(ClipboardHistory::copyFailedMessage));
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(history->error(), std::nullopt)
      << "neither later showings nor the settings page see it";

  show();
  show();
  EXPECT_EQ(selection().notice(), std::nullopt);
}

TEST_F(ClipboardPickerTest, WorkLeftWhenThePickerGoesDoesNothing) {
  copies({"text"});
  show(true);
  EXPECT_TRUE(press(36));
  // The load is still pending and the history lives on, so its completion can run with no picker
  // left and must not reach into it.
  picker.reset();
  settle();
  EXPECT_TRUE(pastesInNotes().empty());
}

// The picker's footer says it once; the settings page keeps it, where the kept file's name can
// be read whole.
TEST_F(ClipboardPickerTest, AHistoryThatStartedOverSaysSoInTheNextShowingOnly) {
  // The picker goes before the history it refers to, and the history before its database file is
  // overwritten.
  picker.reset();
  history.reset();
  fs::create_directories(world.databaseFile().parent_path());
  // The temporary stream closes at the end of the statement, so the whole text is in the file
  // before the new history opens it.
  std::ofstream(world.databaseFile(), std::ios::binary) << "no database at all, no database at all";
  history = world.makeHistory();
  settle();
  ASSERT_TRUE(history->notice());
  const std::string notice = *history->notice();
  picker = std::make_unique<ClipboardPicker>(*history, world.desktop.platform(), [this] {
    auto made = std::make_unique<FakePanel>();
    panel = made.get();
    return made;
  });

  show();
  EXPECT_EQ(selection().notice(), notice);
  EXPECT_EQ(history->notice(), notice) << "the settings page still shows it whole";
  picker->dismiss();
  // The history still holds its notice at this point, so it is the picker that must remember
  // having shown it.
  show();
  EXPECT_EQ(selection().notice(), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
