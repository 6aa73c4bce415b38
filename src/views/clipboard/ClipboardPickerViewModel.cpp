/*
 * Turns clipboard entries and picker state into the texts, symbols, choices and selection the view
 * shows. The functions keep no state, so each result depends on the arguments alone. rowIDs turns
 * the indices of matching entries into ids, and the two selection functions work on those ids,
 * which still identify an entry after its position shifts.
 */
#include "views/clipboard/ClipboardPickerViewModel.h"

#include <algorithm>

#include "models/text/Graphemes.h"
#include "platform/EventFlags.h"

namespace tarnwick::ClipboardPickerViewModel {

// Each index must lie within entries, as the lookup is unchecked. Entries with ids 40, 31, 22 and
// rows 0, 2 give 40, 22.
std::vector<std::int64_t> rowIDs(const std::vector<ClipboardEntry>& entries, const std::vector<std::size_t>& rows) {
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const std::size_t index : rows) ids.push_back(entries[index].id);
  return ids;
}

Row row(const ClipboardEntry& entry) {
  Row row;
  // Cut by whole graphemes rather than bytes, so a combined character at the limit is not split.
  // The accessible name below uses this shortened title too.
  row.title = std::string(Graphemes::prefix(entry.title, titleCharacters));
  row.subtitle = entry.appName.empty() ? entry.kind : entry.appName;
  row.symbol = entry.kind == "Files" ? "doc.on.doc" : entry.kind == "Link" ? "link" : "doc.on.clipboard";
  row.pinSymbol = entry.pinned ? "pin.fill" : "pin";
  row.pinHelp = entry.pinned ? "Unpin" : "Pin";
  row.pinName = entry.pinned ? "Unpin item" : "Pin item";
  row.accessibleName = row.title + ", " + row.subtitle;
  return row;
}

RowHighlight rowHighlight(bool selected, bool menuTarget) {
  return {.tintOpacity = selected ? 0.16 : 0.0, .outlined = menuTarget};
}

std::vector<MenuItem> rowMenu(const ClipboardEntry& entry) {
  return {
      {"Copy", MenuAction::copy},
      {"Paste", MenuAction::paste},
      {"Paste as plain text", MenuAction::plainPaste},
      {"", std::nullopt},
      {entry.pinned ? "Unpin" : "Pin", MenuAction::togglePin},
      {"Delete", MenuAction::remove},
  };
}

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// action. The return after it covers a value outside the enumerators.
std::optional<ClipboardChoice> choice(MenuAction action) {
  switch (action) {
    case MenuAction::copy: return ClipboardChoice::copy;
    case MenuAction::paste: return ClipboardChoice::paste;
    case MenuAction::plainPaste: return ClipboardChoice::plainPaste;
    case MenuAction::togglePin:
    case MenuAction::remove: return std::nullopt;
  }
  return std::nullopt;
}

EmptyState emptyState(std::string_view query, bool monitoring, bool canEnable, bool failing) {
  EmptyState state;
  // A search without matches comes first, whatever the capture or error state; the footer still
  // reports an error.
  if (!query.empty()) {
    state.title = "No matches";
    state.description = "Try another word or app name.";
    return state;
  }
  state.title = "No saved copies";
  if (failing) {
    state.description = "Clipboard history can\u2019t be read or saved on this Mac right now.";
  } else if (monitoring) {
    state.description = "Copy text, a link, an image, or a file to get started.";
  } else {
    state.description = "Capture is off. New copies are saved on this Mac when enabled.";
    // Reached only with no query, no failure and capture off, so in the other cases the button
    // keeps its default of not being offered.
    state.offersEnable = canEnable;
  }
  return state;
}

std::string footer(const std::optional<std::string>& notice, const std::optional<std::string>& error,
                   bool pasteboardDenied, bool pasteByDefault) {
  // A notice that is set but blank still wins, since only its presence is tested.
  if (notice) return *notice;
  if (error) return *error;
  if (pasteboardDenied) return "Allow Tarnwick to read the pasteboard in System Settings.";
  return pasteByDefault ? "\u2191\u2193 Select     \u21A9 Paste     \u2325\u21A9 Copy     \u2325\u21E7\u21A9 Paste plain text"
                        : "\u2191\u2193 Select     \u21A9 Copy     \u2325\u21A9 Paste     \u2325\u21E7\u21A9 Paste plain text";
}

ClipboardChoice clickChoice(std::uint64_t modifierFlags, bool pasteByDefault) {
  const bool option = (modifierFlags & EventFlag::option) != 0;
  const bool shift = (modifierFlags & EventFlag::shift) != 0;
  if (option && shift) return ClipboardChoice::plainPaste;
  // Unequal booleans act as an exclusive or: with paste as the default, a plain click pastes and
  // an Option click copies; with copy as the default the two swap. Shift alone changes nothing.
  // The footer's hints follow the same rule.
  return pasteByDefault != option ? ClipboardChoice::paste : ClipboardChoice::copy;
}

std::optional<std::int64_t> selectionAfterQueryChange(const std::vector<std::int64_t>& rowIDs) {
  if (rowIDs.empty()) return std::nullopt;
  return rowIDs.front();
}

std::optional<std::int64_t> selectionAfterRowsChange(std::optional<std::int64_t> selected,
                                                     const std::vector<std::int64_t>& rowIDs) {
  // With nothing selected, or a selected id no longer listed, this falls through to the first row:
  // 5 selected with rows 7, 3 gives 7.
  if (selected && std::find(rowIDs.begin(), rowIDs.end(), *selected) != rowIDs.end()) return selected;
  return selectionAfterQueryChange(rowIDs);
}

}  // namespace tarnwick::ClipboardPickerViewModel
