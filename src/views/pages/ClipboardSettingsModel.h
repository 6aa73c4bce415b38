#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/clipboard/ClipboardEntry.h"
#include "models/configuration/Configuration.h"
#include "services/input/KeyboardSource.h"

namespace tarnwick {

// What the clipboard page shows and writes.

// What the page shows, read from the application model and the clipboard history.
struct ClearHistoryMenu {
  bool enabled = false;         // the menu button: there is something to clear
  bool clearsUnpinned = false;  // "Clear unpinned items…": some entry is not pinned
};

struct ClipboardPageInputs {
  Configuration config;
  std::optional<KeyboardSource> detectedKeyboard;
  std::size_t savedCount = 0;  // the history's entries
  ClearHistoryMenu clearMenu;
  bool pasteboardDenied = false;
  std::optional<std::string> error;   // the history's last failure
  std::optional<std::string> notice;  // the history's word that it started over
};

// The legends the page names its shortcuts with: those of the keyboard typed on last (shared
// when none was detected or it has no kind).
KeyboardKeycaps clipboardKeycaps(const std::optional<KeyboardSource>& detected);

// The line at the page's foot: the picker's keys, named as on the legends the page shows
// ("Command", "Option", "Return" on a Mac or shared keyboard; "Win", "Alt", "Enter" on a PC one).
std::string_view pickerKeysHint(KeyboardKeycaps keycaps);

// The "History" row: paused wins over the capture switch; capture that cannot save (`failing`,
// the history's error set) does not claim to.
std::string_view historyDetail(const Configuration& config, bool failing = false);

// The "Open history shortcut" row.
std::string_view historyShortcutDetail(const ClipboardOptions& options);

// The shortcut display of that row: the custom shortcut on the detected keyboard's legends, or,
// without one, the two defaults side by side.
struct HistoryShortcutDisplay {
  struct Line {
    std::string_view caption;  // "Windows" or "Mac"; empty for the custom shortcut
    Shortcut shortcut;
    KeyboardKeycaps keycaps = KeyboardKeycaps::shared;
    friend bool operator==(const Line&, const Line&) = default;
  };
  std::vector<Line> lines;
  friend bool operator==(const HistoryShortcutDisplay&, const HistoryShortcutDisplay&) = default;
};

HistoryShortcutDisplay historyShortcutDisplay(const ClipboardOptions& options,
                                              KeyboardKeycaps detected);

// The options after `change`, starting from the stored ones (the defaults when none are stored)
// and stored whole.
template <class Change>
Configuration changingClipboard(Configuration config, Change change) {
  ClipboardOptions options = config.clipboard();
  change(options);
  config.setClipboard(std::move(options));
  return config;
}

// --- The shortcut sheet ---

// What the sheet edits when it opens.
struct HistoryShortcutDraft {
  Shortcut shortcut;
  KeyboardKeycaps keycaps = KeyboardKeycaps::shared;
};

// The stored custom shortcut, else the default of the detected keyboard's legends.
HistoryShortcutDraft editingHistoryShortcut(const ClipboardOptions& options,
                                            KeyboardKeycaps detected);

// Why the candidate cannot be saved: no Control, Option or Command in it, or it is already used
// for a window feature or by an enabled rule in some application and keyboard scope. None when
// it can be saved.
std::optional<std::string_view> historyShortcutIssue(const Configuration& config,
                                                     const Shortcut& candidate);

// Save: stores the candidate as the custom shortcut, for every keyboard. A candidate that is the
// default the sheet opened with, while no custom shortcut is stored, stays unstored: stored, it
// would open the history on every keyboard and swallow a Mac's Command+V.
Configuration savingHistoryShortcut(Configuration config, const HistoryShortcutDraft& draft);

// "Use keyboard defaults": the custom shortcut removed.
Configuration removingHistoryShortcut(Configuration config);

// "Use keyboard defaults" is offered only while a custom shortcut is stored.
bool offersKeyboardDefaults(const ClipboardOptions& options);

// --- Recent items ---

inline constexpr std::array<std::int64_t, 5> kHistoryLimits{25, 50, 100, 200, 500};

// The picker's choice for a stored limit; none for a limit that is not one of the choices.
std::optional<std::size_t> historyLimitChoice(std::int64_t limit);

// --- Ignored applications ---

// Appends a chosen application not listed yet; a cancelled choice or a listed one changes
// nothing (none).
std::optional<Configuration> addingIgnoredApp(const Configuration& config,
                                              const std::optional<std::string>& bundle);
// Removes every occurrence, keeping the others in order.
Configuration removingIgnoredApp(Configuration config, const std::string& bundle);

// Each row shows the bundle identifier itself, and its remove button is named for it.
std::string removeIgnoredAppLabel(const std::string& bundle);

// --- Saved copies ---

// The count ("1 saved item", "2 saved items"), unless the history cannot be read and has nothing
// listed: no "0" for copies that may well be there.
std::string savedItemsDetail(std::size_t count, bool failing = false);

// The page's status line under the saved copies: the history's error, else its notice; none.
std::optional<std::string> clipboardStatusLine(const ClipboardPageInputs& inputs);

ClearHistoryMenu clearHistoryMenu(const std::vector<ClipboardEntry>& entries);

// The clear alert's title, and its text: what goes (kept history files too), and that it cannot
// be undone.
std::string_view clearHistoryQuestion(bool includingPinned);
std::string_view clearHistoryConsequence(bool includingPinned);

}  // namespace tarnwick
