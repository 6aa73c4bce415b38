#include "views/kit/ChordViewModel.h"

namespace tarnwick {

std::vector<std::string> chordLabels(const Shortcut& shortcut, KeyboardKeycaps keycaps) {
  return shortcut.labels(keycaps);
}

std::string joinedChordLabels(const std::vector<std::string>& labels) {
  std::string text;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) text += " + ";
    text += labels[i];
  }
  return text;
}

}  // namespace tarnwick
