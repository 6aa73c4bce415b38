#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/input/Shortcut.h"

namespace tarnwick {

// One key cap of the keyboard preview's diagram.
struct DiagramKey {
  std::string label;                  // printed unless legend() names it otherwise
  std::optional<std::uint16_t> code;  // none for caps that stand only for a modifier, and caps lock
  Modifiers modifier;                 // the modifier of a modifier cap, else empty
  double width = 1;                   // in key units; every row adds up to 15

  // The text printed on the cap with these keycaps: a modifier cap's name in lower case ("alt"
  // or "option", "cmd" or "win"); backspace and enter on a PC keyboard; else the label.
  std::string legend(KeyboardKeycaps keycaps) const;

  // Whether the cap lights for the chord: a modifier cap when the chord holds its modifier, any
  // other cap with a code when that code is the chord's key.
  bool isLit(const std::optional<Shortcut>& chord) const;

  // One cap per character, each found by its label in the key vocabulary (no code when absent).
  static std::vector<DiagramKey> letters(std::string_view text);

  // The six rows of a Mac keyboard, function row first; built once.
  static const std::vector<std::vector<DiagramKey>>& macRows();

  // The rows drawn for these keycaps: the Mac rows, with Alt and Win in the places a PC keyboard
  // has them for `windows`.
  static std::vector<std::vector<DiagramKey>> rows(KeyboardKeycaps keycaps);
};

// One cap placed in the diagram area, ready to draw. Lengths in points from the area's top left.
struct DiagramCap {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  int row = 0;
  std::string legend;
  bool lit = false;
};

// The diagram's geometry: 3.5 points between caps and rows; caps 15 high in the function row and
// 22 in the others; every row as wide as the area less 32 points, at most 650, centred both ways.
inline constexpr double kDiagramGap = 3.5;
double diagramRowWidth(double areaWidth);

// Every cap of the keyboard for these keycaps in an area of the given size, lit for the chord.
std::vector<DiagramCap> layoutDiagram(KeyboardKeycaps keycaps, const std::optional<Shortcut>& chord,
                                      double areaWidth, double areaHeight);

}  // namespace tarnwick
