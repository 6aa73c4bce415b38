#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "models/configuration/Configuration.h"
#include "models/input/Shortcut.h"
#include "models/switcher/SwitcherOptions.h"
#include "models/windows/SnapAction.h"

namespace tarnwick {

// What a pressed shortcut triggers.
class KeyAction {
 public:
  enum class Kind { emit, cycle, snap, switcherCommand, showDesktop, clipboardHistory };

  // Send this shortcut in place of the pressed one.
  static KeyAction emit(Shortcut shortcut) { return KeyAction(Emit{shortcut}); }
  // Open the window switcher or move its selection, backwards when `reverse`.
  static KeyAction cycle(bool reverse) { return KeyAction(Cycle{reverse}); }
  // Snap the focused window.
  static KeyAction snap(SnapAction action) { return KeyAction(Snap{action}); }
  // A command for an open switcher; made by the engine, never by the resolver.
  static KeyAction switcherCommand(SwitcherCommand command) {
    return KeyAction(Command{std::move(command)});
  }
  // Reveal the desktop, or bring the windows back.
  static KeyAction showDesktop() { return KeyAction(ShowDesktop{}); }
  // Open the clipboard-history picker.
  static KeyAction clipboardHistory() { return KeyAction(ClipboardHistory{}); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  // The payloads; null, false or left when the action is of another kind.
  const Shortcut* shortcut() const;
  bool reverse() const;
  std::optional<SnapAction> snapAction() const;
  const SwitcherCommand* command() const;

  friend bool operator==(const KeyAction&, const KeyAction&) = default;

 private:
  struct Emit {
    Shortcut shortcut;
    friend bool operator==(const Emit&, const Emit&) = default;
  };
  struct Cycle {
    bool reverse = false;
    friend bool operator==(const Cycle&, const Cycle&) = default;
  };
  struct Snap {
    SnapAction action = SnapAction::left;
    friend bool operator==(const Snap&, const Snap&) = default;
  };
  struct Command {
    SwitcherCommand command;
    friend bool operator==(const Command&, const Command&) = default;
  };
  struct ShowDesktop {
    friend bool operator==(const ShowDesktop&, const ShowDesktop&) = default;
  };
  struct ClipboardHistory {
    friend bool operator==(const ClipboardHistory&, const ClipboardHistory&) = default;
  };
  // In the order of Kind.
  using Value = std::variant<Emit, Cycle, Snap, Command, ShowDesktop, ClipboardHistory>;

  explicit KeyAction(Value value) : value_(std::move(value)) {}
  Value value_;
};

// Decides what a pressed shortcut triggers. The order of its tests decides which feature wins
// when one shortcut would serve several: pause, switcher, snapping, clipboard history, then the
// user's mapping rules.
namespace RuleResolver {

// The action of `shortcut` pressed in the application `bundle` (none without a front
// application) on a keyboard with these keycaps, under `config` (normally the effective
// configuration for that application and keyboard); none lets the key through unchanged.
std::optional<KeyAction> action(const Shortcut& shortcut, const Configuration& config,
                                std::optional<std::string_view> bundle, KeyboardKeycaps keycaps);

}  // namespace RuleResolver
}  // namespace tarnwick
