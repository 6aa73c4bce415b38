#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarnwick {

// One badge of a window in the switcher. Cases in their order on a card; `space` carries the
// number of the one Space the window is on.
class SwitchWindowState {
 public:
  enum class Kind : std::uint8_t {
    minimized,
    hidden,
    fullScreen,
    space,
    multipleSpaces,
    offScreen
  };

  static SwitchWindowState minimized() { return SwitchWindowState(Kind::minimized); }
  static SwitchWindowState hidden() { return SwitchWindowState(Kind::hidden); }
  static SwitchWindowState fullScreen() { return SwitchWindowState(Kind::fullScreen); }
  static SwitchWindowState space(int number) { return SwitchWindowState(Kind::space, number); }
  static SwitchWindowState multipleSpaces() { return SwitchWindowState(Kind::multipleSpaces); }
  static SwitchWindowState offScreen() { return SwitchWindowState(Kind::offScreen); }

  Kind kind() const { return kind_; }
  // The Space's number for `space`; 0 otherwise.
  int spaceNumber() const { return space_; }

  // The badge text: "Minimized", "Hidden", "Full screen", "Space 2", "Multiple Spaces",
  // "Off screen".
  std::string label() const;

  friend bool operator==(const SwitchWindowState&, const SwitchWindowState&) = default;

 private:
  explicit SwitchWindowState(Kind kind, int space = 0) : kind_(kind), space_(space) {}
  Kind kind_;
  int space_;
};

// The actions a window card offers, in their order.
enum class SwitchWindowAction : std::uint8_t { minimizeOrRestore, fullScreen, close };

}  // namespace tarnwick

template <>
struct std::hash<tarnwick::SwitchWindowState> {
  std::size_t operator()(const tarnwick::SwitchWindowState& state) const noexcept {
    return (static_cast<std::size_t>(state.kind()) << 32) ^
           static_cast<std::size_t>(state.spaceNumber());
  }
};
