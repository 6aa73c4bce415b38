#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/SimTypes.h"

namespace tarnwick {

class SimDesktop;

// The three kinds of keyboard a person can type on in the desktop window.
enum class DesktopKeyboardKind { builtInMac, externalPC, externalMac };

// "Built-in Mac keyboard", "External PC keyboard", "External Mac keyboard".
std::string kindText(DesktopKeyboardKind kind);

// The kind a keyboard of the world is; none for one no person types on (a virtual keyboard).
std::optional<DesktopKeyboardKind> keyboardKind(const SimKeyboard& keyboard);

// The keyboards the desktop window offers: those of the world when the window was made, kept
// by the window so that an unplugged one can be plugged in again (it then gets a new registry
// entry, as a device plugged in again does). One of them is chosen: the person's key presses
// are sent from it. Main thread only.
class KeyboardRoster {
 public:
  struct Entry {
    SimKeyboard keyboard;  // as it was found, its registry ID cleared
    DesktopKeyboardKind kind = DesktopKeyboardKind::externalPC;
    std::optional<std::uint64_t> registryID;  // while plugged in
  };

  // Offers the world's keyboards; chooses the first external PC keyboard, else the first.
  explicit KeyboardRoster(SimDesktop& desktop);

  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t chosen() const { return chosen_; }
  // The name shown in the chooser: "USB Keyboard — External PC keyboard".
  std::string label(std::size_t index) const;

  // Chooses another keyboard; keys still held on the one chosen before are let go first.
  void choose(std::size_t index);
  // The registry ID of the chosen keyboard, while it is plugged in.
  std::optional<std::uint64_t> typingKeyboard() const;
  bool isPlugged(std::size_t index) const;

  // Plugs the keyboard in (again) or unplugs it, in the world. False when it already is.
  bool plug(std::size_t index);
  bool unplug(std::size_t index);

  // Notes keyboards the world unplugged meanwhile (a test, a scenario).
  void refresh();

 private:
  SimDesktop& desktop_;
  std::vector<Entry> entries_;
  std::size_t chosen_ = 0;
};

}  // namespace tarnwick
