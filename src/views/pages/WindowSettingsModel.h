#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/configuration/Configuration.h"
#include "models/configuration/KeyboardScope.h"
#include "models/windows/SnapAction.h"

namespace tarnwick {

// The snap actions in the order of the page's rows.
inline constexpr SnapAction kSnapActions[] = {SnapAction::left, SnapAction::right,
                                              SnapAction::maximize, SnapAction::restore};

// "Left half", "Right half", "Maximize", "Restore or minimize".
std::string_view snapActionLabel(SnapAction action);

// A scope that names an application or a keyboard kind; the all scope edits the base record.
bool isScoped(const KeyboardScope& scope);

// The caption under a row's shortcut in a scoped view: the scope's own label once it has an entry
// of its own for the action, else where the value comes from. None in the all scope.
std::optional<std::string> snapRowCaption(const Configuration& config, const KeyboardScope& scope,
                                          SnapAction action);

// Whether the action is on in the configuration in effect for the scope.
bool snapActionOn(const Configuration& selectedKeyboard, SnapAction action);

// The configuration with the action switched: in a scoped view as an explicit entry of the
// scope's profile (off as well as on), in the all scope in the base record's actions.
Configuration switchingSnapAction(Configuration config, const KeyboardScope& scope,
                                  SnapAction action, bool on);

// The shortcut the editor opens with: the action's effective shortcut in the scope.
Shortcut editorShortcut(const Configuration& config, const KeyboardScope& scope, SnapAction action);

// "This shortcut is assigned to another control." when the shortcut clashes with any of the other
// three actions (switched on or not) or another reserved shortcut of the scope; none otherwise.
// The action's own current shortcut never counts.
std::optional<std::string_view> snapShortcutIssue(const Configuration& config,
                                                  const KeyboardScope& scope, SnapAction action,
                                                  const Shortcut& shortcut,
                                                  KeyboardKeycaps keycaps);

// The editor's reset button: "Use inherited settings" where the scope has entries of its own for
// the action, "Use default shortcut" where the all scope has a custom shortcut for it.
enum class SnapReset { none, inherited, defaultShortcut };
SnapReset snapReset(const Configuration& config, const KeyboardScope& scope, SnapAction action);
std::string_view snapResetTitle(SnapReset reset);
Configuration resettingSnap(Configuration config, const KeyboardScope& scope, SnapAction action);

// The configuration with the shortcut saved for the action in the scope; its switch is kept.
Configuration savingSnapShortcut(Configuration config, const KeyboardScope& scope,
                                 SnapAction action, const Shortcut& shortcut);

// The target area of a snap diagram, in its 48 by 31 frame.
struct SnapDiagramRect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const SnapDiagramRect&, const SnapDiagramRect&) = default;
};
inline constexpr double kSnapDiagramWidth = 48;
inline constexpr double kSnapDiagramHeight = 31;
SnapDiagramRect snapDiagramTarget(SnapAction action);

}  // namespace tarnwick
