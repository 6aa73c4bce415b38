/*
 * Exercises the desktop's simulated pasteboard from three sides: copies made by applications,
 * writes made by a client, and Command+V keystrokes posted to a process. A posted key event passes
 * through the desktop's event system, where a tap may swallow it, and a paste that gets through is
 * recorded under the receiving pid. Tests read that record back with pastes and pastedText. What
 * is pasted comes from the world's own board unless the desktop has been told to serve another
 * one.
 */
#include "platform/sim/SimPasteboard.h"

#include <gtest/gtest.h>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "support/MemoryPasteboard.h"

namespace tarnwick {
namespace {

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

class SimPasteboardTest : public ::testing::Test {
 protected:
  // Notes (42) is in front while the tests post their keystrokes to Mail (43), so a paste that
  // wrongly followed the front application would show up under 42.
  SimPasteboardTest() {
    desktop.addApplication({.pid = 42, .bundleIdentifier = "com.example.Notes", .name = "Notes"});
    desktop.addApplication({.pid = 43, .bundleIdentifier = "com.example.Mail", .name = "Mail"});
    desktop.setFrontApplication(42);
  }

  // Command+V (or another chord) posted to a process, as a program sends a paste.
  void postKey(std::int32_t pid, std::uint16_t key, std::uint64_t flags, std::int64_t marker = 0) {
    // The flags are set on both events because the event is created from key and direction alone.
    // A failed ASSERT returns only from this helper; the calling test goes on.
    for (bool down : {true, false}) {
      auto event = desktop.events().createKeyboardEvent(nullptr, key, down);
      ASSERT_TRUE(event);
      event->setFlags(flags);
      event->setIntegerField(EventField::sourceUserData, marker);
      desktop.events().postToPid(pid, *event);
    }
  }

  // Order matters: the desktop is built on the scheduler, and board refers into the desktop, so
  // each must be declared after what it depends on.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  SimPasteboard& board = desktop.pasteboard();
};

TEST_F(SimPasteboardTest, CopiesRaiseTheChangeCountAndShowTheirItemsAndMarkers) {
  const auto before = board.changeCount();
  board.copy({.items = {PasteboardItem{{{"public.utf8-plain-text", bytes("one")}}},
                        PasteboardItem{{{"public.url", bytes("https://example.com")}}}},
              .boardTypes = {"org.nspasteboard.ConcealedType"},
              .by = 43,
              .namesItself = true});
  // One copy counts once, however many items it carries.
  EXPECT_EQ(board.changeCount(), before + 1);
  EXPECT_EQ(board.copiedBy(), 43);
  const auto types = board.itemTypes();
  ASSERT_TRUE(types);
  EXPECT_EQ(*types, (std::vector<std::vector<std::string>>{{"public.utf8-plain-text", "org.nspasteboard.source"},
                                                          {"public.url", "org.nspasteboard.source"}}));
  EXPECT_EQ(board.types().front(), "org.nspasteboard.ConcealedType");
  // namesItself adds a source type to each item, holding the bundle identifier of the copying pid:
  // 43 gives com.example.Mail.
  EXPECT_EQ(board.data(1, "org.nspasteboard.source"), bytes("com.example.Mail"));
  // Item indexes start at 0, so with two items index 2 is past the end and yields no data.
  EXPECT_EQ(board.data(2, "public.url"), std::nullopt);
}

TEST_F(SimPasteboardTest, DeniedAccessShowsTheChangeCountButNoContents) {
  board.copyText("secret");
  board.setAccessBehavior(PasteboardAccessBehavior::alwaysDeny);
  EXPECT_EQ(board.accessBehavior(), PasteboardAccessBehavior::alwaysDeny);
  EXPECT_EQ(board.changeCount(), 1);
  EXPECT_TRUE(board.types().empty());
  EXPECT_FALSE(board.itemTypes());
  EXPECT_FALSE(board.data(0, "public.utf8-plain-text"));
}

TEST_F(SimPasteboardTest, WritingClearsThenPutsTheNewItemsUnlessRefused) {
  board.copyText("old", 42);
  board.clearContents();
  EXPECT_TRUE(board.setString("new", "public.utf8-plain-text"));
  // The copy makes the count 1 and the clear makes it 2; setString fills the cleared board without
  // raising it again.
  EXPECT_EQ(board.changeCount(), 2);
  EXPECT_EQ(board.copiedBy(), std::nullopt);
  EXPECT_EQ(board.data(0, "public.utf8-plain-text"), bytes("new"));

  board.setRefusesWrites(true);
  board.clearContents();
  // The refusal comes after the clear, so the earlier "new" is already gone and the board stays
  // empty.
  EXPECT_FALSE(board.writeObjects({PasteboardItem{{{"public.utf8-plain-text", bytes("refused")}}}}));
  EXPECT_TRUE(board.items().empty());
}

TEST_F(SimPasteboardTest, CommandVPostedToAnApplicationPastesWhatIsOnThePasteboard) {
  board.copy({.items = {PasteboardItem{{{"public.utf8-plain-text", bytes("first line")}}},
                        PasteboardItem{{{"public.file-url", bytes("file:///tmp/a.txt")}}}}});
  postKey(43, 9, EventFlag::command, 0x1234);

  const auto pastes = board.pastes(43);
  ASSERT_EQ(pastes.size(), 1u);  // the key down pastes, the key up does not
  // The items' texts are joined by a newline, and a file URL is pasted as its text.
  EXPECT_EQ(pastes[0].text, "first line\nfile:///tmp/a.txt");
  EXPECT_EQ(pastes[0].sourceUserData, 0x1234);
  EXPECT_EQ(board.pastedText(43), "first line\nfile:///tmp/a.txt");
  EXPECT_EQ(board.pastedText(42), std::nullopt);
}

TEST_F(SimPasteboardTest, WhereTheWorldServesAnotherClipboardTheApplicationsPasteFromIt) {
  // The running program serves this machine's clipboard: what the program restores there must
  // land in the application it pastes into.
  test_support::MemoryPasteboard machine;
  desktop.servePasteboardFrom(machine);
  board.copyText("the world's own, unused");
  machine.copy({PasteboardItem{{{"public.utf8-plain-text", bytes("from this machine")}}}});
  postKey(43, 9, EventFlag::command);
  EXPECT_EQ(board.pastedText(43), "from this machine");
  ASSERT_EQ(board.pastes(43).size(), 1u);
  // The paste is recorded on the world's board, but its items are those of the machine's.
  EXPECT_EQ(board.pastes(43)[0].items, machine.items());
}

TEST_F(SimPasteboardTest, OtherChordsAndSwallowedKeystrokesPasteNothing) {
  board.copyText("text");
  // Each of these chords differs from the pasting one in a single respect: an added modifier,
  // another modifier, another key. The board holds text, so an empty record cannot come from an
  // empty board.
  postKey(43, 9, EventFlag::command | EventFlag::option);
  postKey(43, 9, EventFlag::control);
  postKey(43, 8, EventFlag::command);
  EXPECT_TRUE(board.pastes(43).empty());

  // A tap on the process that swallows key events keeps the keystroke from the application.
  auto tap = desktop.eventTaps().createForProcess(
      43, TapPlacement::headInsert, TapOptions::filter, eventMaskBit(EventType::keyDown),
      [](EventTapProxy&, std::uint32_t, Event&) { return TapAnswer::swallow(); });
  // The tap gets its events through this source, which therefore has to be on the main run loop
  // before the keystroke is posted.
  auto source = tap->createRunLoopSource();
  source->addToMainRunLoop();
  postKey(43, 9, EventFlag::command);
  EXPECT_TRUE(board.pastes(43).empty());
}

}  // namespace
}  // namespace tarnwick
