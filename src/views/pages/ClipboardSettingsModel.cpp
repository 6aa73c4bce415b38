/*
 * Turns a configuration and the state of the history into the texts, choices and edited
 * configurations of a settings page, holding no state of its own. Each edit goes through
 * changingClipboard, which changes a copy of the options and puts it back, so the caller receives
 * a new configuration and has to write it itself. A shortcut edit starts with
 * editingHistoryShortcut, is checked by historyShortcutIssue and ends in savingHistoryShortcut;
 * the last makes no check, so the issue must be ruled out before it is called.
 */
#include "views/pages/ClipboardSettingsModel.h"

#include <algorithm>

namespace tarnwick {

KeyboardKeycaps clipboardKeycaps(const std::optional<KeyboardSource>& detected) {
  return detected ? detected->keycaps() : KeyboardKeycaps::shared;
}

std::string_view pickerKeysHint(KeyboardKeycaps keycaps) {
  // The picker takes Command (the Windows key of a PC keyboard) with a digit, and Option (Alt)
  // with Shift and Return.
  if (keycaps == KeyboardKeycaps::windows) {
    return "Win\u20131 through Win\u20139 choose a search result. Alt\u2013Shift\u2013Enter pastes "
           "plain text.";
  }
  return "Command\u20131 through Command\u20139 choose a search result. "
         "Option\u2013Shift\u2013Return pastes plain text.";
}

std::string_view historyDetail(const Configuration& config, bool failing) {
  if (config.paused) return "Capture is paused with Tarnwick.";
  // A failure is mentioned only while capture is on and not paused; with the switch off the row
  // falls through to the invitation below, whatever `failing` says.
  if (config.clipboard().enabled && failing)
    return "New copies can\u2019t be saved on this Mac right now.";
  if (config.clipboard().enabled) return "Saving new copies of text, links, images, and files.";
  return "Turn on clipboard history to start saving new copies.";
}

std::string_view historyShortcutDetail(const ClipboardOptions& options) {
  return options.customShortcut ? "Your shortcut applies to all keyboards when history is enabled."
                                : "Win + V can also open the picker to turn on history.";
}

HistoryShortcutDisplay historyShortcutDisplay(const ClipboardOptions& options,
                                              KeyboardKeycaps detected) {
  // The detected legends matter only here, for the single line without a caption; the two defaults
  // carry their own legends, so a change of keyboard leaves them equal.
  if (options.customShortcut) return {{{"", *options.customShortcut, detected}}};
  return {{
      {"Windows", ClipboardOptions::defaultShortcut(KeyboardKeycaps::windows),
       KeyboardKeycaps::windows},
      {"Mac", ClipboardOptions::defaultShortcut(KeyboardKeycaps::mac), KeyboardKeycaps::mac},
  }};
}

HistoryShortcutDraft editingHistoryShortcut(const ClipboardOptions& options,
                                            KeyboardKeycaps detected) {
  return {options.customShortcut.value_or(ClipboardOptions::defaultShortcut(detected)), detected};
}

std::optional<std::string_view> historyShortcutIssue(const Configuration& config,
                                                     const Shortcut& candidate) {
  // Shift does not count: Shift+V alone stops here, while Control+Shift+V goes on to the search.
  if (!candidate.mods.contains(Modifiers::control) && !candidate.mods.contains(Modifiers::option) &&
      !candidate.mods.contains(Modifiers::command)) {
    return "Choose Control, Option, or Command.";
  }
  // The leading empty entry stands for no particular application, as the empty kind below does for
  // no particular keyboard. Two configured applications thus give 3 × 3 = 9 effective
  // configurations to search, and the first clash ends it.
  std::vector<std::optional<std::string>> apps{std::nullopt};
  for (std::string& bundle : config.configuredKeyboardApps()) apps.emplace_back(std::move(bundle));
  const std::optional<KeyboardKind> kinds[] = {std::nullopt, KeyboardKind::builtIn,
                                               KeyboardKind::external};
  for (const std::optional<std::string>& app : apps) {
    for (const std::optional<KeyboardKind>& kind : kinds) {
      const Configuration effective = config.keyboardConfiguration(app, kind);
      // Disabled rules do not block a candidate, so a rule switched on later can still come to
      // share its shortcut.
      const bool ruleUsesIt = std::any_of(
          effective.rules.begin(), effective.rules.end(),
          [&](const Mapping& rule) { return rule.enabled && rule.input == candidate; });
      if (ruleUsesIt || effective.isWindowShortcut(candidate)) {
        return "This shortcut is already assigned in a keyboard profile.";
      }
    }
  }
  return std::nullopt;
}

Configuration savingHistoryShortcut(Configuration config, const HistoryShortcutDraft& draft) {
  const ClipboardOptions options = config.clipboard();
  // Both conditions are needed: once a custom shortcut is stored, choosing the default's keys
  // replaces it like any other candidate. Going back to no custom shortcut is left to
  // removingHistoryShortcut.
  if (!options.customShortcut &&
      draft.shortcut == ClipboardOptions::defaultShortcut(draft.keycaps)) {
    return config;
  }
  return changingClipboard(std::move(config), [&](ClipboardOptions& changed) {
    changed.customShortcut = draft.shortcut;
  });
}

Configuration removingHistoryShortcut(Configuration config) {
  return changingClipboard(std::move(config),
                           [](ClipboardOptions& options) { options.customShortcut.reset(); });
}

bool offersKeyboardDefaults(const ClipboardOptions& options) {
  return options.customShortcut.has_value();
}

std::optional<std::size_t> historyLimitChoice(std::int64_t limit) {
  const auto* found = std::find(kHistoryLimits.begin(), kHistoryLimits.end(), limit);
  // A stored 100 gives index 2; a stored 75 matches nothing and gives none rather than the nearest
  // choice.
  if (found == kHistoryLimits.end()) return std::nullopt;
  return static_cast<std::size_t>(found - kHistoryLimits.begin());
}

std::optional<Configuration> addingIgnoredApp(const Configuration& config,
                                              const std::optional<std::string>& bundle) {
  if (!bundle) return std::nullopt;
  const std::vector<std::string>& listed = config.clipboard().excludedApps;
  // The identifiers are compared exactly, so two that differ only in case count as two
  // applications.
  if (std::find(listed.begin(), listed.end(), *bundle) != listed.end()) return std::nullopt;
  return changingClipboard(
      config, [&](ClipboardOptions& options) { options.excludedApps.push_back(*bundle); });
}

Configuration removingIgnoredApp(Configuration config, const std::string& bundle) {
  return changingClipboard(std::move(config), [&](ClipboardOptions& options) {
    // An identifier that is not listed removes nothing, yet the options are still set on the
    // returned configuration.
    std::erase(options.excludedApps, bundle);
  });
}

std::string removeIgnoredAppLabel(const std::string& bundle) { return "Remove " + bundle; }

std::string savedItemsDetail(std::size_t count, bool failing) {
  // A failure with 3 entries still listed shows "3 saved items."; only a failure with none hides
  // the count.
  if (failing && count == 0) return "Saved copies can\u2019t be read on this Mac right now.";
  return std::to_string(count) + (count == 1 ? " saved item." : " saved items.") +
         " Clearing history leaves the current system clipboard in place.";
}

ClearHistoryMenu clearHistoryMenu(const std::vector<ClipboardEntry>& entries) {
  // No entries turn both flags off, as any_of is false for an empty range. With pinned entries
  // only, the menu is enabled but clearsUnpinned stays false.
  return {.enabled = !entries.empty(),
          .clearsUnpinned = std::any_of(entries.begin(), entries.end(),
                                        [](const ClipboardEntry& entry) { return !entry.pinned; })};
}

std::optional<std::string> clipboardStatusLine(const ClipboardPageInputs& inputs) {
  return inputs.error ? inputs.error : inputs.notice;
}

std::string_view clearHistoryQuestion(bool includingPinned) {
  return includingPinned ? "Delete all clipboard history?" : "Delete unpinned copies?";
}

std::string_view clearHistoryConsequence(bool includingPinned) {
  // Old history files kept when a history could not be read go too: they hold old copies.
  return includingPinned ? "All copies saved on this Mac will be deleted, including pinned ones "
                           "and old history files that were kept. You can\u2019t undo this "
                           "action."
                         : "All unpinned copies saved on this Mac will be deleted, and so will "
                           "old history files that were kept. Pinned copies stay. You "
                           "can\u2019t undo this action.";
}

}  // namespace tarnwick
