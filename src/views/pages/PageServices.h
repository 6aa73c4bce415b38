#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "models/configuration/KeyboardScope.h"
#include "platform/Event.h"
#include "platform/ScrollEvents.h"

class QWidget;

namespace tarnwick {

class AppModel;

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

// The wheel event an application receives from a device's scroll over the settings window, as
// the system and the input engine make it; none when none arrives.
std::optional<Event> receivedScroll(AppModel& model, const DeviceScroll& scroll,
                                    std::uint64_t flags);

// Asks for Screen Recording (its system settings open when it is refused), then re-reads it.
void allowScreenRecording(AppModel& model);

}  // namespace tarnwick
