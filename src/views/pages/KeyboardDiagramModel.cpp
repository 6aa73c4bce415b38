/*
 * Describes a keyboard as rows of keys measured in units and turns them into positioned caps,
 * marking those that belong to a chord. The Mac rows are built once and shared; rows() copies them
 * and reorders the copy for a PC keyboard, and layoutDiagram() scales the result to the area. A
 * key is matched by its code or by its modifier, never by its legend, so the legends can change
 * with the keyboard without affecting what lights up.
 */
#include "views/pages/KeyboardDiagramModel.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tarnwick {

namespace {

constexpr double kFunctionRowHeight = 15;
constexpr double kRowHeight = 22;
constexpr double kLargestRowWidth = 650;
constexpr double kUnitsPerRow = 15;

std::optional<std::uint16_t> codeOfLabel(std::string_view label) {
  for (const KeyChoice& choice : KeyChoice::all()) {
    if (choice.label == label) return choice.code;
  }
  // A cap without a code is still drawn, but no chord lights it.
  return std::nullopt;
}

// The length in bytes of the UTF-8 character that starts with `lead`.
std::size_t characterLength(unsigned char lead) {
  // Tested from the longest down, because a longer character's lead byte passes the lower bounds
  // too: 0xC3 gives 2, 0xE2 gives 3.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

DiagramKey key(std::string label, std::optional<std::uint16_t> code, double width = 1) {
  return {std::move(label), code, Modifiers(), width};
}

DiagramKey modifierKey(std::string label, Modifiers modifier, double width) {
  return {std::move(label), std::nullopt, modifier, width};
}

std::vector<DiagramKey> operator+(std::vector<DiagramKey> row,
                                  const std::vector<DiagramKey>& more) {
  row.insert(row.end(), more.begin(), more.end());
  return row;
}

std::vector<std::vector<DiagramKey>> makeMacRows() {
  std::vector<DiagramKey> functionRow{key("esc", 53)};
  for (int n = 1; n <= 12; ++n) {
    std::string label = "F";
    label += std::to_string(n);
    functionRow.push_back(key(label, codeOfLabel(label)));
  }
  functionRow.push_back(key("home", 115));
  functionRow.push_back(key("end", 119));

  // The widths of each row must add up to kUnitsPerRow, or its right edge leaves the others: 1.5
  // for tab, 12 letters and 1.5 for the backslash make 15.
  return {
      functionRow,
      DiagramKey::letters("`1234567890-=") + std::vector{key("delete", 51, 2)},
      std::vector{key("tab", 48, 1.5)} + DiagramKey::letters("QWERTYUIOP[]") +
          std::vector{key("\\", 42, 1.5)},
      std::vector{key("caps", std::nullopt, 1.75)} + DiagramKey::letters("ASDFGHJKL;'") +
          std::vector{key("return", 36, 2.25)},
      std::vector{modifierKey("shift", Modifiers::shift, 2.25)} +
          DiagramKey::letters("ZXCVBNM,./") +
          std::vector{modifierKey("shift", Modifiers::shift, 1.75), key("↑", 126)},
      {
          modifierKey("ctrl", Modifiers::control, 1.5),
          modifierKey("alt", Modifiers::option, 1.25),
          modifierKey("cmd", Modifiers::command, 1.5),
          key("space", 49, 5.75),
          modifierKey("cmd", Modifiers::command, 1),
          modifierKey("alt", Modifiers::option, 1),
          key("←", 123),
          key("↓", 125),
          key("→", 124),
      },
  };
}

}  // namespace

std::string DiagramKey::legend(KeyboardKeycaps keycaps) const {
  if (!modifier.isEmpty()) {
    // The qualified name is needed because the member `label` hides the function. The stored label
    // of a modifier key is not used here.
    std::string name(tarnwick::label(keycaps, modifier));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
  }
  if (keycaps == KeyboardKeycaps::windows && code == 51) return "backspace";
  if (keycaps == KeyboardKeycaps::windows && code == 36) return "enter";
  return label;
}

bool DiagramKey::isLit(const std::optional<Shortcut>& chord) const {
  if (!chord) return false;
  // Modifier keys have no code, so they are tested first. Both shift caps hold the same modifier
  // and light together.
  if (!modifier.isEmpty()) return chord->mods.contains(modifier);
  return code && *code == chord->key;
}

std::vector<DiagramKey> DiagramKey::letters(std::string_view text) {
  std::vector<DiagramKey> caps;
  for (std::size_t at = 0; at < text.size();) {
    // A character cut off at the end of the text is limited to the bytes left, and a length of at
    // least 1 keeps the loop moving.
    const std::size_t length = std::min(characterLength(static_cast<unsigned char>(text[at])),
                                        text.size() - at);
    const std::string character(text.substr(at, length));
    caps.push_back(key(character, codeOfLabel(character)));
    at += length;
  }
  return caps;
}

const std::vector<std::vector<DiagramKey>>& DiagramKey::macRows() {
  static const std::vector<std::vector<DiagramKey>> rows = makeMacRows();
  return rows;
}

std::vector<std::vector<DiagramKey>> DiagramKey::rows(KeyboardKeycaps keycaps) {
  std::vector<std::vector<DiagramKey>> result = macRows();
  if (keycaps == KeyboardKeycaps::windows) {
    // A PC keyboard has Win next to Ctrl and Alt next to the space bar, on both sides.
    std::vector<DiagramKey>& bottom = result.back();
    // The indices rely on the bottom row's order in makeMacRows(). The widths move with the keys,
    // so the row still fills 15 units.
    std::swap(bottom[1], bottom[2]);
    std::swap(bottom[4], bottom[5]);
  }
  return result;
}

// Leaves 16 at either side until the limit: an area of 400 gives 368, and from 682 on the row
// stays at 650.
double diagramRowWidth(double areaWidth) { return std::min(areaWidth - 32, kLargestRowWidth); }

std::vector<DiagramCap> layoutDiagram(KeyboardKeycaps keycaps, const std::optional<Shortcut>& chord,
                                      double areaWidth, double areaHeight) {
  const std::vector<std::vector<DiagramKey>> rows = DiagramKey::rows(keycaps);
  const double rowWidth = diagramRowWidth(areaWidth);
  // Each unit includes the gap after it, and the last key's gap falls outside the row, hence the
  // one added here.
  const double unit = (rowWidth + kDiagramGap) / kUnitsPerRow;
  double totalHeight = kDiagramGap * static_cast<double>(rows.size() - 1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    totalHeight += r == 0 ? kFunctionRowHeight : kRowHeight;

  std::vector<DiagramCap> caps;
  const double left = (areaWidth - rowWidth) / 2;
  // Six rows take 15 + 5 × 22 = 125 plus five gaps; a lower area makes the first y negative, so
  // the diagram overflows evenly above and below.
  double y = (areaHeight - totalHeight) / 2;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double height = r == 0 ? kFunctionRowHeight : kRowHeight;
    double units = 0;
    for (const DiagramKey& cap : rows[r]) {
      // A key of width 2 covers two single caps and the gap between them, as only one gap is taken
      // off.
      caps.push_back({left + unit * units, y, unit * cap.width - kDiagramGap, height,
                      static_cast<int>(r), cap.legend(keycaps), cap.isLit(chord)});
      units += cap.width;
    }
    y += height + kDiagramGap;
  }
  return caps;
}

}  // namespace tarnwick
