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

}  // namespace tarnwick
