/*
 * Exercises the two conversions between a pasteboard and a ClipboardPayload, both run against a
 * pasteboard kept in memory. Reading takes the change count the caller saw, the front application
 * and the excluded list, and gives either a whole capture or nothing; writing reports success as
 * true or false. Each test gets a fixture and board of its own, fills the board with copy() and
 * then reads or writes. Copies within a test replace one another, so the order of calls matters.
 */
#include "services/clipboard/ClipboardPasteboard.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"
#include "support/MemoryPasteboard.h"

namespace tarnwick {
namespace {

using test_support::bytes;
using test_support::MemoryPasteboard;
using Format = ClipboardPayload::Format;
namespace type = PasteboardType;

// Keeps the pairs in the order given, so a test can offer formats in another order than the
// capture should have. An empty text becomes a format with no data, not a missing format.
PasteboardItem item(std::initializer_list<std::pair<std::string_view, std::string_view>> formats) {
  PasteboardItem made;
  for (const auto& [t, data] : formats) made.formats.emplace_back(std::string(t), bytes(data));
  return made;
}

Format format(std::string_view t, std::string_view data) {
  return Format{std::string(t), bytes(data)};
}

class ClipboardPasteboardTest : public ::testing::Test {
 protected:
  // Passes the board's present change count, so the copy counts as current; tests of a stale count
  // call ClipboardPasteboard::read themselves.
  std::optional<ClipboardPasteboard::Capture> read(
      std::optional<std::string> front = "com.example.editor",
      std::vector<std::string> excluded = {}) {
    return ClipboardPasteboard::read(board, board.changeCount(), front, excluded);
  }

  MemoryPasteboard board;
};

TEST_F(ClipboardPasteboardTest, TextCopyIsOneItemWithItsString) {
  board.copy({item({{type::string, "Hello"}})});
  const auto capture = read();
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->payload, (ClipboardPayload{{{format(type::string, "Hello")}}}));
  EXPECT_EQ(capture->source, "com.example.editor");
}

// The offer runs tiff, private, png, string, html, file URL; the capture must run file URL, html,
// png, tiff. The private type goes because it is unsupported and the string because its data is
// empty, and neither costs the item its other formats.
TEST_F(ClipboardPasteboardTest, KeepsSupportedFormatsInTheirOwnOrderAndSkipsEmptyOrMissingData) {
  PasteboardItem offered = item({{type::tiff, "tiff"},
                                 {"com.example.private", "x"},
                                 {type::png, "png"},
                                 {type::string, ""},
                                 {type::html, "<i>x</i>"},
                                 {type::fileURL, "file:///a"}});
  board.copy({offered});
  const auto capture = read();
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->payload.items.front(),
            (std::vector<Format>{format(type::fileURL, "file:///a"), format(type::html, "<i>x</i>"),
                                 format(type::png, "png"), format(type::tiff, "tiff")}));
}

TEST_F(ClipboardPasteboardTest, MarkerTypesSkipTheCopy) {
  for (const std::string_view marker : ClipboardPayload::ignored) {
    // The marker has no data here: its presence alone refuses the copy, unlike the source marker,
    // which counts as absent when empty.
    board.copy({item({{type::string, "secret"}, {marker, ""}})});
    EXPECT_FALSE(read()) << marker << " on the item";
    board.copy({item({{type::string, "a"}}), item({{type::string, "b"}, {marker, "1"}})});
    EXPECT_FALSE(read()) << marker << " on a later item";
    board.copy({item({{type::string, "secret"}})}, {std::string(marker)});
    EXPECT_FALSE(read()) << marker << " on the pasteboard";
  }
}

// A source marker with data outranks the front application: the editor in front and a marker for
// mail give mail. One on a later item can still refuse the copy, so mail on the first item and
// vault on the second capture nothing.
TEST_F(ClipboardPasteboardTest, ExcludedApplicationsAndSources) {
  const std::vector<std::string> excluded = {"com.example.vault"};
  struct Case {
    const char* name;
    std::vector<PasteboardItem> items;
    std::optional<std::string> front;
    std::optional<std::string> source;  // none: refused
  };
  const std::string_view source = ClipboardPayload::sourceType;
  const Case cases[] = {
      {"front application excluded",
       {item({{type::string, "x"}})},
       "com.example.vault",
       std::nullopt},
      {"marker names an excluded application",
       {item({{type::string, "x"}, {source, "com.example.vault"}})},
       "com.example.editor",
       std::nullopt},
      {"excluded marker on a later item",
       {item({{type::string, "x"}, {source, "com.example.mail"}}),
        item({{type::string, "y"}, {source, "com.example.vault"}})},
       "com.example.editor",
       std::nullopt},
      {"marker names the source",
       {item({{type::string, "x"}, {source, "com.example.mail"}})},
       "com.example.editor",
       "com.example.mail"},
      {"empty marker counts as absent",
       {item({{type::string, "x"}, {source, ""}}),
        item({{type::string, "y"}, {source, "com.example.notes"}})},
       "com.example.editor",
       "com.example.notes"},
      {"without markers the front application",
       {item({{type::string, "x"}})},
       "com.example.editor",
       "com.example.editor"},
      {"without markers or front application", {item({{type::string, "x"}})}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    board.copy(c.items);
    const auto capture = read(c.front, excluded);
    // Keeps a refused copy (no value) apart from a capture whose source is unknown (an empty
    // string), which the last case expects.
    EXPECT_EQ(capture ? std::optional(capture->source) : std::nullopt, c.source) << c.name;
  }
  // Without a front application or marker the source is the empty string, so an empty entry in the
  // list matches it and refuses a copy that the last case above lets through.
  board.copy({item({{type::string, "x"}})});
  EXPECT_FALSE(read(std::nullopt, {""})) << "the empty text in the excluded list";
}

TEST_F(ClipboardPasteboardTest, ItemCountBounds) {
  struct Case {
    std::size_t items;
    bool read;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{256, true}, Case{257, false}}) {
    // The items are identical, and each still counts: 256 equal items pass and 257 do not.
    board.copy(std::vector<PasteboardItem>(c.items, item({{type::string, "x"}})));
    EXPECT_EQ(read().has_value(), c.read) << c.items;
  }
  board.copy({item({{type::string, "x"}})});
  board.itemsUnreadable = true;
  EXPECT_FALSE(read()) << "unreadable item list";
}

// One item with nothing to store refuses the whole copy; the good first item is not captured
// without it.
TEST_F(ClipboardPasteboardTest, EveryItemNeedsAStoredFormat) {
  board.copy({item({{type::string, "x"}}), item({{"com.example.private", "y"}})});
  EXPECT_FALSE(read());
  board.copy({item({{type::string, "x"}}), item({{type::string, ""}})});
  EXPECT_FALSE(read()) << "only empty data";
}

TEST_F(ClipboardPasteboardTest, ByteBudgetCountsTheWholeCopy) {
  const std::size_t half = ClipboardPasteboard::maxBytes / 2;
  const std::string first(half, 'a');
  // The remainder rather than a second half, so the two add up to maxBytes even if that were odd:
  // for 8 MiB, 4,194,304 bytes each, and 4,194,305 in the longer text.
  const std::string exact(ClipboardPasteboard::maxBytes - half, 'b');
  const std::string over(exact.size() + 1, 'b');
  board.copy({item({{type::string, first}}), item({{type::string, exact}})});
  EXPECT_TRUE(read()) << "exactly 8 MiB";
  board.copy({item({{type::string, first}}), item({{type::string, over}})});
  EXPECT_FALSE(read()) << "one byte more on a later item";
  board.copy({item({{type::string, first}, {type::html, exact}, {type::rtf, "x"}})});
  EXPECT_FALSE(read()) << "one byte more in a later format";
}

TEST_F(ClipboardPasteboardTest, ACopyReplacedBeforeOrDuringTheReadIsDropped) {
  board.copy({item({{type::string, "x"}})});
  // This count belongs to the copy of x; once y replaces it, the read must refuse rather than hand
  // over y under the old count.
  const std::int64_t seen = board.changeCount();
  board.copy({item({{type::string, "y"}})});
  EXPECT_FALSE(ClipboardPasteboard::read(board, seen, std::nullopt, {}));

  // Replaces the copy from within the read, after the count was passed in, so a check made only at
  // the start would miss it. The handler clears itself to act once, and does so last because the
  // assignment may destroy the closure that is running.
  board.onDataRead = [&] {
    board.copy({item({{type::string, "z"}})});
    board.onDataRead = nullptr;
  };
  EXPECT_FALSE(ClipboardPasteboard::read(board, board.changeCount(), std::nullopt, {}));
}

TEST_F(ClipboardPasteboardTest, WritesBackWholeOrPlain) {
  const ClipboardPayload files{
      {{format(type::fileURL, "file:///tmp/a.txt"), format("public.png", "png")},
       {format(type::fileURL, "file:///tmp/b%20c.txt")}}};
  std::int64_t before = board.changeCount();
  ASSERT_TRUE(ClipboardPasteboard::write(files, board, false));
  EXPECT_GT(board.changeCount(), before);
  EXPECT_EQ(board.items(), (std::vector<PasteboardItem>{
                               item({{type::fileURL, "file:///tmp/a.txt"}, {type::png, "png"}}),
                               item({{type::fileURL, "file:///tmp/b%20c.txt"}})}));

  // Plain writing turns the two items into one string: each file URL becomes a path with %20
  // decoded to a space, a line break joins them, and the PNG data is dropped.
  ASSERT_TRUE(ClipboardPasteboard::write(files, board, true));
  EXPECT_EQ(board.items(),
            std::vector<PasteboardItem>{item({{type::string, "/tmp/a.txt\n/tmp/b c.txt"}})});
}

TEST_F(ClipboardPasteboardTest, NothingToWriteLeavesThePasteboardAlone) {
  board.copy({item({{type::string, "kept"}})});
  const auto items = board.items();
  const std::int64_t before = board.changeCount();
  // A PNG alone has no text to write plainly, and the empty payload has nothing at all. Both must
  // be turned down before the board is touched, or the change count would move.
  EXPECT_FALSE(
      ClipboardPasteboard::write(ClipboardPayload{{{format(type::png, "png")}}}, board, true));
  EXPECT_FALSE(ClipboardPasteboard::write(ClipboardPayload{}, board, false));
  EXPECT_EQ(board.changeCount(), before);
  EXPECT_EQ(board.items(), items);
}

TEST_F(ClipboardPasteboardTest, ARefusedWriteLeavesWhatTheUserHadCopied) {
  board.copy({item({{type::string, "kept"}, {type::html, "<b>kept</b>"}})},
             {"org.nspasteboard.ConcealedType"});
  const auto items = board.items();
  const auto types = board.types();
  const std::int64_t before = board.changeCount();
  board.refusesWrites = true;
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain" : "whole");
    EXPECT_FALSE(
        ClipboardPasteboard::write(ClipboardPayload{{{format(type::string, "x")}}}, board, plain));
    EXPECT_EQ(board.items(), items);
    EXPECT_EQ(board.types(), types) << "the marker stays too";
    EXPECT_EQ(board.changeCount(), before);
  }
}

}  // namespace
}  // namespace tarnwick
