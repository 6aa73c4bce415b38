/*
 * Holds the page's decisions as functions of their arguments, without widgets or stored state. One
 * group turns configuration, permissions and engine status into what the page displays; the other
 * returns a changed configuration for the caller to write. Reading and changing the modifier both
 * go through kSwitchKey, so they agree on where a scope's key is stored.
 */
#include "views/pages/SwitcherSettingsModel.h"

#include "views/pages/ScopedSetting.h"

namespace tarnwick {

std::vector<SwitcherStyleChoice> switcherStyleChoices(const Configuration& config) {
  const SwitcherStyle current = config.switcher().style;
  std::vector<SwitcherStyleChoice> cards{
      {SwitcherStyle::thumbnails, "rectangle.grid.2x2", "Thumbnails", "Window previews"},
      {SwitcherStyle::icons, "app.dashed", "App icons", "One icon per window"},
      {SwitcherStyle::list, "list.bullet.rectangle", "Window titles", "Compact list"},
  };
  // One style is current, so at most one card is marked. The order of the list matters to the
  // page, which matches cards by index.
  for (SwitcherStyleChoice& card : cards) card.selected = card.style == current;
  return cards;
}

SwitcherAppearanceButton switcherAppearanceButton(const Configuration& config,
                                                  AccessPermissions permissions,
                                                  EngineStatus status) {
  // The permission is tested first, so without it the setup button is offered, and enabled, even
  // when the switcher is off or the engine is stopped.
  if (!permissions.accessibility) {
    return {SwitcherAppearanceButton::Kind::setUpAccessibility, "Set up Accessibility", true};
  }
  return {SwitcherAppearanceButton::Kind::openSwitcher, "Open switcher",
          config.switcherOn && status == EngineStatus::running};
}

// The two answers are independent. The list style with a full-size preview gives autoSize false
// and previewCards true, because the preview still needs window images.
SwitcherAppearanceCards switcherAppearanceCards(const SwitcherOptions& options) {
  return {
      .autoSize = options.style != SwitcherStyle::list,
      .previewCards = options.style == SwitcherStyle::thumbnails || options.showsFullSizePreview()};
}

std::string_view screenRecordingDetail(bool granted) {
  return granted ? "Window previews are available."
                 : "Allow access to show window contents in previews.";
}

// Shared keycaps use the key's raw value as its label; other keycaps name the modifiers the key
// stands for. The order of allCases is kept, since the page selects and reads items by row.
std::vector<std::pair<SwitchKey, std::string>> switchKeyItems(KeyboardKeycaps keycaps) {
  std::vector<std::pair<SwitchKey, std::string>> items;
  for (SwitchKey key : allCases<SwitchKey>()) {
    items.emplace_back(key, keycaps == KeyboardKeycaps::shared
                                ? std::string(rawValue(key))
                                : std::string(label(keycaps, switchModifiers(key))));
  }
  return items;
}

std::string switchKeyDetail(SwitchKey inEffect, KeyboardKeycaps keycaps) {
  // Only the command key gets a text that names it: "Win" for Windows keycaps and "Cmd" for all
  // others, shared ones included.
  if (inEffect != SwitchKey::command)
    return "Hold this key and press Tab. Shift + Tab cycles backward.";
  return std::string("Hold ") + (keycaps == KeyboardKeycaps::windows ? "Win" : "Cmd") +
         " and press Tab to switch windows. Add Shift to cycle backward.";
}

namespace {
// Pairs the base field with the matching field of an app's keyboard profile, so the three
// functions below need only pass on the scope.
constexpr ScopedSetting<SwitchKey, SwitchKey> kSwitchKey{&Configuration::switchKey,
                                                         &AppKeyboardProfile::switchKey};
}  // namespace

Configuration choosingSwitchKey(Configuration config, const KeyboardScope& scope, SwitchKey key) {
  return kSwitchKey.choosing(std::move(config), scope, key);
}

bool showsInheritedSwitchKey(const Configuration& config, const KeyboardScope& scope) {
  return kSwitchKey.showsInherited(config, scope);
}

Configuration inheritingSwitchKey(Configuration config, const KeyboardScope& scope) {
  return kSwitchKey.inheriting(std::move(config), scope);
}

}  // namespace tarnwick
