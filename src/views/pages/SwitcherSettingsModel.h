#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/EngineStatus.h"
#include "models/configuration/Configuration.h"
#include "models/configuration/KeyboardScope.h"

namespace tarnwick {

// What the window-switcher page shows and writes. Every switch but the modifier edits the
// all-apps options; the modifier follows the scope chosen at the top of the page.

// What the page shows, read from the application model.
struct SwitcherPageInputs {
  Configuration config;
  AccessPermissions permissions;
  EngineStatus status = EngineStatus::permission;
  KeyboardScope scope;     // chosen in the scope picker
  Configuration selected;  // the configuration in effect for the scope
  KeyboardKeycaps inputKeycaps = KeyboardKeycaps::shared;
};

// One of the three presentation styles, as its card shows it.
struct SwitcherStyleChoice {
  SwitcherStyle style = SwitcherStyle::thumbnails;
  std::string_view symbol;
  std::string_view title;
  std::string_view hint;
  bool selected = false;
};

std::vector<SwitcherStyleChoice> switcherStyleChoices(const Configuration& config);

// The button at the right of the "Appearance" title: the switcher opens in browse mode only while
// it is on and the engine runs; without Accessibility the page offers to set it up instead.
struct SwitcherAppearanceButton {
  enum class Kind { openSwitcher, setUpAccessibility };
  Kind kind = Kind::openSwitcher;
  std::string_view title;
  bool enabled = false;
};

SwitcherAppearanceButton switcherAppearanceButton(const Configuration& config,
                                                  AccessPermissions permissions,
                                                  EngineStatus status);

// Which optional cards of the "Appearance" section show.
struct SwitcherAppearanceCards {
  bool autoSize = false;      // hidden for the list style
  bool previewCards = false;  // Screen Recording and Remember window previews: only when window
                              // images are needed
};

SwitcherAppearanceCards switcherAppearanceCards(const SwitcherOptions& options);

std::string_view screenRecordingDetail(bool granted);

// The switcher options after `change`: the options in force (defaults when none are stored) with
// one field changed, stored whole.
template <class Change>
Configuration changingSwitcher(Configuration config, Change change) {
  SwitcherOptions options = config.switcher();
  change(options);
  config.switcherSettings = options;
  return config;
}

// The modifier picker: its items in order, labelled for the input keycaps.
std::vector<std::pair<SwitchKey, std::string>> switchKeyItems(KeyboardKeycaps keycaps);

// The hint under "Switcher modifier" for the key in effect.
std::string switchKeyDetail(SwitchKey inEffect, KeyboardKeycaps keycaps);

// The base setting in the all-apps scope, else the scope's own profile.
Configuration choosingSwitchKey(Configuration config, const KeyboardScope& scope, SwitchKey key);

// "Use inherited modifier" shows in a narrower scope whose profile sets its own key.
bool showsInheritedSwitchKey(const Configuration& config, const KeyboardScope& scope);
Configuration inheritingSwitchKey(Configuration config, const KeyboardScope& scope);

}  // namespace tarnwick
