#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "models/configuration/KeyboardScope.h"

class QWidget;

namespace tarnwick {

class AppModel;
class Event;
class EventSystem;
class EventTapProxy;

// What the feature pages use of the settings window and of the engines besides the application
// model itself, gathered here so that each is reached in one place.

// The application and keyboard chooser shown at the top of the scoped pages.
QWidget* keyboardScopePicker(AppModel& model);

// "Applies to all apps", or "Applies to " and the application's name, with the keyboard kind.
std::string scopeCaption(AppModel& model, const KeyboardScope& scope);

// Opens the window switcher in browse mode.
void openSwitcherInBrowseMode(AppModel& model);
// A key of the settings window handed to the browsing switcher; true when it took the key.
bool browseSwitcherKey(AppModel& model, std::optional<std::uint16_t> key, std::uint64_t flags,
                       const std::string& text);

// A wheel event rewritten as the input engine rewrites it before an application receives it;
// false when the engine would swallow it.
bool rewriteWheel(AppModel& model, Event& event, EventSystem& events, EventTapProxy& proxy);

// Asks for Screen Recording (its system settings open when it is refused), then re-reads it.
void allowScreenRecording(AppModel& model);

}  // namespace tarnwick
