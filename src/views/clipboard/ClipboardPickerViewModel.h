#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/clipboard/ClipboardEntry.h"
#include "services/clipboard/ClipSelection.h"

namespace tarnwick {

// What the clipboard picker's view shows, enables and labels: plain functions of the history's
// published state and the picker's selection.
namespace ClipboardPickerViewModel {

inline constexpr std::string_view searchPlaceholder = "Search clipboard history";
inline constexpr std::string_view closeName = "Close history";
inline constexpr std::string_view listName = "Clipboard history";
inline constexpr std::size_t titleCharacters = 210;

// The ids of the rows the list shows (the entries matching the search, by index), in order.
std::vector<std::int64_t> rowIDs(const std::vector<ClipboardEntry>& entries, const std::vector<std::size_t>& rows);

// One row of the list.
struct Row {
  std::string title;          // the first 210 user-perceived characters of the entry's title
  std::string subtitle;       // the source application's name, or the kind when it has none
  std::string_view symbol;    // drawn when there is no thumbnail
  std::string_view pinSymbol;
  std::string_view pinHelp;
  std::string_view pinName;   // the pin button's accessible name
  std::string accessibleName; // the row's: title and subtitle
};
Row row(const ClipboardEntry& entry);

// How a row is set off: tinted in the accent while selected, outlined in it while its menu is
// open, so that the row the menu acts on shows whether it is selected or not.
struct RowHighlight {
  double tintOpacity = 0;
  bool outlined = false;
  friend bool operator==(const RowHighlight&, const RowHighlight&) = default;
};
RowHighlight rowHighlight(bool selected, bool menuTarget);

// The row's context menu, top to bottom; an item without an action is a divider.
enum class MenuAction { copy, paste, plainPaste, togglePin, remove };
struct MenuItem {
  std::string_view title;
  std::optional<MenuAction> action;
};
std::vector<MenuItem> rowMenu(const ClipboardEntry& entry);
// The choice a menu action makes; none for pin and delete.
std::optional<ClipboardChoice> choice(MenuAction action);

// What shows in place of an empty list.
struct EmptyState {
  std::string_view symbol = "clipboard";
  std::string_view title;
  std::string_view description;
  bool offersEnable = false;  // the button that turns capture on
  std::string_view enableTitle = "Enable clipboard history";
};
// A query of zero characters is empty; one of blanks is not. While the history cannot be read
// or saved (`failing`, its error set) it promises no copies, as its footer says why.
EmptyState emptyState(std::string_view query, bool monitoring, bool canEnable,
                      bool failing = false);

// The footer's one line: the notice, else the history's error, else the pasteboard-denied
// line, else the key hints for the default choice.
std::string footer(const std::optional<std::string>& notice, const std::optional<std::string>& error,
                   bool pasteboardDenied, bool pasteByDefault);

// The choice a click on a row makes with these modifier flags held: Option and Shift paste
// plain text; Option alone inverts the default; Control and Command play no part.
ClipboardChoice clickChoice(std::uint64_t modifierFlags, bool pasteByDefault);

// The selection after the query changed: the first row, none when there is none.
std::optional<std::int64_t> selectionAfterQueryChange(const std::vector<std::int64_t>& rowIDs);
// The selection after the rows changed: kept while still listed, else the first row.
std::optional<std::int64_t> selectionAfterRowsChange(std::optional<std::int64_t> selected,
                                                     const std::vector<std::int64_t>& rowIDs);

}  // namespace ClipboardPickerViewModel
}  // namespace tarnwick
