#pragma once

#include <string>
#include <vector>

#include "models/input/Shortcut.h"

namespace tarnwick {

// The texts of one shortcut drawn as key caps: one per held modifier in display order, then the
// key, each named on the given keycaps (the same shortcut reads "Cmd" on a Mac keyboard and "Win"
// on a PC keyboard).
std::vector<std::string> chordLabels(const Shortcut& shortcut, KeyboardKeycaps keycaps);

// The labels as one text, joined with " + ": how a chord is read aloud and written in a line.
std::string joinedChordLabels(const std::vector<std::string>& labels);

// Where one cap of a chord goes: its left edge within its line, and which line.
struct ChordCapPlace {
  double x = 0;
  int line = 0;

  friend bool operator==(const ChordCapPlace&, const ChordCapPlace&) = default;
};

// Caps of the given widths in reading order, `spacing` apart, in lines no wider than `lineWidth`:
// a cap that would pass the end of its line starts the next one, so a long chord in a narrow
// column shows whole rather than cut. A cap wider than a line takes a line of its own. A line
// width of 0 keeps every cap on one line.
std::vector<ChordCapPlace> chordCapPlaces(const std::vector<double>& widths, double spacing,
                                          double lineWidth);

}  // namespace tarnwick
