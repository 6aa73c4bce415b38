/*
 * Turns a pressed shortcut into at most one action by running tests in a fixed order and returning
 * at the first match. action() picks the configuration to test against, with the application's
 * profile applied where one exists, and resolved() runs the tests on it. The accessors of
 * KeyAction read the payload back out of its variant.
 */
#include "models/input/RuleResolver.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

constexpr std::uint16_t kTab = 48;
// The earliest action in this list wins when two enabled snap actions share a shortcut.
constexpr std::array<SnapAction, 4> kSnapOrder = {SnapAction::left, SnapAction::right,
                                                  SnapAction::maximize, SnapAction::restore};

// Whether resolving for the bundle and no keyboard kind would change what the tests read: only
// an application profile of that bundle does. Resolving copies the whole record, which the key
// path cannot afford for every event.
bool needsResolving(const Configuration& config, std::string_view bundle) {
  return config.keyboardProfiles &&
         config.keyboardProfiles->find(bundle) != config.keyboardProfiles->end();
}

std::optional<KeyAction> resolved(const Shortcut& shortcut, const Configuration& c,
                                  std::string_view bundle, KeyboardKeycaps keycaps) {
  if (c.paused) return std::nullopt;

  if (c.switcherOn && shortcut.key == kTab) {
    // Modifiers are compared exactly, so Tab with an extra modifier other than Shift falls through
    // to the tests below.
    const Modifiers trigger = switchModifiers(c.switchKey);
    if (shortcut.mods == trigger) return KeyAction::cycle(false);
    if (shortcut.mods == (trigger | Modifiers::shift)) return KeyAction::cycle(true);
  }

  if (c.snappingOn) {
    for (const SnapAction action : kSnapOrder) {
      if (c.snapActions.count(action) != 0 && c.effectiveSnapShortcut(action) == shortcut) {
        return KeyAction::snap(action);
      }
    }
  }

  // The stored options, or the defaults when none are stored.
  static const ClipboardOptions defaultClipboard;
  const ClipboardOptions& clipboard = c.clipboardSettings ? *c.clipboardSettings : defaultClipboard;
  if (clipboard.opensHistory(shortcut, keycaps)) return KeyAction::clipboardHistory();

  // Exclusion covers the mapping rules alone: the switcher, snapping and clipboard history have
  // had their turn by now and work in excluded applications too.
  if (!c.mappingsOn ||
      std::find(c.excludedApps.begin(), c.excludedApps.end(), bundle) != c.excludedApps.end()) {
    return std::nullopt;
  }
  for (const auto& rule : c.rules) {
    // The first enabled rule for the input wins. A disabled one is passed over, so a later rule
    // with the same input can still apply.
    if (!rule.enabled || rule.input != shortcut) continue;
    if (const Shortcut* output = rule.output.shortcut()) return KeyAction::emit(*output);
    return KeyAction::showDesktop();
  }
  return std::nullopt;
}

}  // namespace

// The pointer leads into this action, so it must not outlive it.
const Shortcut* KeyAction::shortcut() const {
  const auto* emit = std::get_if<Emit>(&value_);
  return emit ? &emit->shortcut : nullptr;
}

bool KeyAction::reverse() const {
  const auto* cycle = std::get_if<Cycle>(&value_);
  return cycle && cycle->reverse;
}

std::optional<SnapAction> KeyAction::snapAction() const {
  const auto* snap = std::get_if<Snap>(&value_);
  return snap ? std::optional<SnapAction>(snap->action) : std::nullopt;
}

const SwitcherCommand* KeyAction::command() const {
  const auto* command = std::get_if<Command>(&value_);
  return command ? &command->command : nullptr;
}

std::optional<KeyAction> RuleResolver::action(const Shortcut& shortcut, const Configuration& config,
                                              std::optional<std::string_view> bundle,
                                              KeyboardKeycaps keycaps) {
  // No front application compares as the empty bundle identifier.
  const std::string_view id = bundle.value_or(std::string_view());
  if (bundle && needsResolving(config, *bundle)) {
    // The returned action holds its own copy of a rule's shortcut, so it does not refer back to
    // the resolved configuration.
    return resolved(shortcut, config.keyboardConfiguration(bundle, std::nullopt), id, keycaps);
  }
  return resolved(shortcut, config, id, keycaps);
}

}  // namespace tarnwick
