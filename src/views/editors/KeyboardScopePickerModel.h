#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/configuration/Configuration.h"
#include "models/configuration/KeyboardEditorTarget.h"
#include "models/configuration/KeyboardScope.h"
#include "platform/Workspace.h"
#include "services/input/KeyboardSource.h"
#include "views/editors/ApplicationNamesModel.h"

namespace tarnwick {

// One entry of the scope picker's application menu.
struct AppChoice {
  std::string id;  // bundle identifier
  std::string name;
  friend bool operator==(const AppChoice&, const AppChoice&) = default;
};

// One segment of the keyboard control.
struct KeyboardSegment {
  std::string_view title;
  KeyboardEditorTarget target;
};

// The keyboard control's segments, in order: "Automatic", "All keyboards", "Built-in keyboard",
// "External keyboards".
const std::vector<KeyboardSegment>& keyboardSegments();

// The bundle identifiers of the regular applications among `running`, in their order; accessory
// and background applications, and those without an identifier, are left out.
std::vector<std::string> regularApplicationIDs(const std::vector<RunningApplication>& running);

// The application menu's entries: the running applications, the excluded ones still installed,
// those with a profile of their own and the current choice, each once, sorted by name as the
// file browser sorts (numbers by value).
std::vector<AppChoice> scopeApplications(const std::vector<std::string>& runningIDs,
                                         const Configuration& config,
                                         const std::optional<std::string>& selected,
                                         ApplicationDirectory& directory);

// Whether `a` sorts before `b` in the user's locale, comparing digits as numbers.
bool namesAscending(std::string_view a, std::string_view b);

// The application menu's face: "All apps" on the grid symbol, or the application's name on a
// window.
struct AppMenuFace {
  std::string title;
  std::string_view symbol;
};
AppMenuFace appMenuFace(const std::optional<std::string>& selected,
                        ApplicationDirectory& directory);

// "Applies to all apps", or "Applies to " and the application's name, then " · " and the keyboard
// kind when the scope names one.
std::string scopeCaption(const KeyboardScope& scope, ApplicationDirectory& directory);

// The line under the keyboard control that says what automatic detection does.
std::string detectionStatus(const std::optional<KeyboardSource>& detected,
                            KeyboardEditorTarget target);

}  // namespace tarnwick
