/*
 * Checks how the clipboard picker turns entries and state into what it shows and does, through
 * free functions that need no window or history. One group shapes the rows, their highlight and
 * their menu; another picks the empty state and the footer by priority; the last maps click
 * modifiers to a choice and keeps the selection on a listed row. Rows and selections are named by
 * entry id, not by position, so a selection survives rows being added above it.
 */
#include "views/clipboard/ClipboardPickerViewModel.h"

#include <gtest/gtest.h>

#include "platform/EventFlags.h"

namespace tarnwick {
namespace {

namespace vm = ClipboardPickerViewModel;

// The defaults describe an unpinned text copy from an unnamed application, so a test spells out
// just the fields it is about.
ClipboardEntry entry(std::int64_t id, std::string title, std::string kind = "Text", std::string appName = "",
                     bool pinned = false) {
  return ClipboardEntry{.id = id, .title = std::move(title), .kind = std::move(kind), .appName = std::move(appName),
                        .pinned = pinned};
}

TEST(ClipboardPickerViewModelTest, RowIDsFollowTheMatchingIndices) {
  const std::vector<ClipboardEntry> entries = {entry(7, "a"), entry(9, "b"), entry(3, "c")};
  // Indices 0 and 2 pick the ids 7 and 3, in the order of the indices. The ids are unsorted here
  // so that a sorted result would fail.
  EXPECT_EQ(vm::rowIDs(entries, {0, 2}), (std::vector<std::int64_t>{7, 3}));
  EXPECT_TRUE(vm::rowIDs(entries, {}).empty());
}

TEST(ClipboardPickerViewModelTest, ARowShowsItsTitleCutItsSourceOrKindAndItsPinState) {
  std::string longTitle;
  for (int i = 0; i < 500; ++i) longTitle += static_cast<char>('a' + i % 26);
  const vm::Row cut = vm::row(entry(1, longTitle, "Text", "Notes"));
  // 500 letters become the first 210, with no ellipsis added to the title.
  EXPECT_EQ(cut.title, longTitle.substr(0, 210));
  EXPECT_EQ(cut.subtitle, "Notes");

  // Flags are one user-perceived character each: 210 of them are never cut apart.
  std::string flags;
  for (int i = 0; i < 220; ++i) flags += "\U0001F1E9\U0001F1EA";
  // A flag is two code points of four UTF-8 bytes each, so 210 flags take 1680 bytes. Cutting at
  // 210 bytes or code points would give a shorter title.
  EXPECT_EQ(vm::row(entry(2, flags)).title.size(), 210u * 8);

  struct Case {
    ClipboardEntry entry;
    std::string_view symbol;
    std::string subtitle;
    std::string_view pinSymbol, pinHelp, pinName;
  };
  // The subtitle is the application's name, or the kind when that name is empty. An image has the
  // same symbol as text.
  const Case cases[] = {
      {entry(1, "a", "Files", "Finder"), "doc.on.doc", "Finder", "pin", "Pin", "Pin item"},
      {entry(1, "a", "Link", ""), "link", "Link", "pin", "Pin", "Pin item"},
      {entry(1, "a", "Image", "Preview", true), "doc.on.clipboard", "Preview", "pin.fill", "Unpin", "Unpin item"},
      {entry(1, "a", "Text", "", true), "doc.on.clipboard", "Text", "pin.fill", "Unpin", "Unpin item"},
  };
  for (const Case& c : cases) {
    const vm::Row row = vm::row(c.entry);
    EXPECT_EQ(row.symbol, c.symbol);
    EXPECT_EQ(row.subtitle, c.subtitle);
    EXPECT_EQ(row.pinSymbol, c.pinSymbol);
    EXPECT_EQ(row.pinHelp, c.pinHelp);
    EXPECT_EQ(row.pinName, c.pinName);
  }
}

TEST(ClipboardPickerViewModelTest, ARowIsTintedWhileSelectedAndOutlinedWhileItsMenuIsOpen) {
  using vm::RowHighlight;
  // Tint and outline are independent: selection sets the tint strength, the open menu sets the
  // outline.
  EXPECT_EQ(vm::rowHighlight(false, false), (RowHighlight{0, false}));
  EXPECT_EQ(vm::rowHighlight(true, false), (RowHighlight{0.16, false}));
  EXPECT_EQ(vm::rowHighlight(false, true), (RowHighlight{0, true}))
      << "the menu's row shows though not selected";
  EXPECT_EQ(vm::rowHighlight(true, true), (RowHighlight{0.16, true}));
}

TEST(ClipboardPickerViewModelTest, TheRowMenuOffersTheChoicesThenPinAndDelete) {
  std::vector<std::string_view> titles;
  // The collected views outlive the menu they come from, so a title must point at text that lives
  // longer than that menu.
  for (const auto& item : vm::rowMenu(entry(1, "a", "Text", "", true))) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string_view>{"Copy", "Paste", "Paste as plain text", "", "Unpin", "Delete"}));
  EXPECT_EQ(vm::rowMenu(entry(1, "a"))[4].title, "Pin");
  // Index 3 is the entry with the empty title; it carries no action, so a caller must check before
  // using one.
  EXPECT_EQ(vm::rowMenu(entry(1, "a"))[3].action, std::nullopt);
  EXPECT_EQ(vm::choice(vm::MenuAction::plainPaste), ClipboardChoice::plainPaste);
  // Removal is not a way of choosing an entry, so it maps to no choice and has to be handled
  // apart.
  EXPECT_EQ(vm::choice(vm::MenuAction::remove), std::nullopt);
}

TEST(ClipboardPickerViewModelTest, TheEmptyStateSaysWhyThereIsNothingToList) {
  struct Case {
    const char* query;
    bool monitoring;
    bool canEnable;
    bool failing;
    std::string_view title, description;
    bool offersEnable;
  };
  constexpr std::string_view unavailable =
      "Clipboard history can\u2019t be read or saved on this Mac right now.";
  // A query that is not empty decides first, even a single space, since it is not trimmed. With no
  // query a failing history comes next, then whether capture is on. The enable offer needs capture
  // off, permission to enable, no failure and an empty query.
  const Case cases[] = {
      {"", true, true, false, "No saved copies",
       "Copy text, a link, an image, or a file to get started.", false},
      {"", false, true, false, "No saved copies",
       "Capture is off. New copies are saved on this Mac when enabled.", true},
      {"", false, false, false, "No saved copies",
       "Capture is off. New copies are saved on this Mac when enabled.", false},
      {"x", false, true, false, "No matches", "Try another word or app name.", false},
      {" ", true, false, false, "No matches", "Try another word or app name.", false},
      // A history that cannot save promises no copies, whatever capture says.
      {"", true, true, true, "No saved copies", unavailable, false},
      {"", false, true, true, "No saved copies", unavailable, false},
      {"x", true, true, true, "No matches", "Try another word or app name.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("query \"") + c.query + "\" monitoring " +
                 std::to_string(c.monitoring) + " failing " + std::to_string(c.failing));
    const vm::EmptyState state = vm::emptyState(c.query, c.monitoring, c.canEnable, c.failing);
    EXPECT_EQ(state.title, c.title);
    EXPECT_EQ(state.description, c.description);
    EXPECT_EQ(state.offersEnable, c.offersEnable);
    EXPECT_EQ(state.symbol, "clipboard");
  }
}

TEST(ClipboardPickerViewModelTest, TheFooterShowsTheFirstMessageThatApplies) {
  const std::optional<std::string> notice = "notice", error = "error";
  // The order is notice, error, denied pasteboard access, then the key hints. The last argument
  // swaps Copy and Paste in those hints, so that they match what Return does.
  EXPECT_EQ(vm::footer(notice, error, true, false), "notice");
  EXPECT_EQ(vm::footer(std::nullopt, error, true, false), "error");
  EXPECT_EQ(vm::footer(std::nullopt, std::nullopt, true, false),
            "Allow Tarnwick to read the pasteboard in System Settings.");
  EXPECT_EQ(vm::footer(std::nullopt, std::nullopt, false, false),
            "\u2191\u2193 Select     \u21A9 Copy     \u2325\u21A9 Paste     \u2325\u21E7\u21A9 Paste plain text");
  EXPECT_EQ(vm::footer(std::nullopt, std::nullopt, false, true),
            "\u2191\u2193 Select     \u21A9 Paste     \u2325\u21A9 Copy     \u2325\u21E7\u21A9 Paste plain text");
}

TEST(ClipboardPickerViewModelTest, AClicksModifiersDecideTheChoice) {
  using enum ClipboardChoice;
  struct Case {
    std::uint64_t flags;
    bool pasteByDefault;
    ClipboardChoice choice;
  };
  // Option turns the default round, and Option with Shift gives plain text under either default.
  // Shift alone, or Command with Control, leaves the default as it is.
  const Case cases[] = {
      {0, false, copy},
      {0, true, paste},
      {EventFlag::option, false, paste},
      {EventFlag::option, true, copy},
      {EventFlag::option | EventFlag::shift, false, plainPaste},
      {EventFlag::option | EventFlag::shift, true, plainPaste},
      {EventFlag::shift, true, paste},
      {EventFlag::command | EventFlag::control, false, copy},
  };
  for (const Case& c : cases) EXPECT_EQ(vm::clickChoice(c.flags, c.pasteByDefault), c.choice) << c.flags;
}

TEST(ClipboardPickerViewModelTest, TheSelectionStaysOnAListedRowOrMovesToTheFirst) {
  EXPECT_EQ(vm::selectionAfterQueryChange({4, 5}), 4);
  EXPECT_EQ(vm::selectionAfterQueryChange({}), std::nullopt);
  EXPECT_EQ(vm::selectionAfterRowsChange(5, {9, 4, 5}), 5) << "a new capture above keeps the selection";
  // Id 6 is no longer listed, so the first row, 9, takes over; with no rows there is no selection
  // at all.
  EXPECT_EQ(vm::selectionAfterRowsChange(6, {9, 4}), 9) << "a deleted selection moves to the first row";
  EXPECT_EQ(vm::selectionAfterRowsChange(std::nullopt, {9}), 9);
  EXPECT_EQ(vm::selectionAfterRowsChange(9, {}), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
