/*
 * Holds the part of a chord's view that needs no drawing: the labels, their joined text and a
 * single pass that breaks the caps into lines.
 */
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

std::vector<ChordCapPlace> chordCapPlaces(const std::vector<double>& widths, double spacing,
                                          double lineWidth) {
  std::vector<ChordCapPlace> places;
  places.reserve(widths.size());
  double x = 0;
  int line = 0;
  bool lineEmpty = true;
  for (const double width : widths) {
    if (!lineEmpty && lineWidth > 0 && x + width > lineWidth) {
      x = 0;
      ++line;
    }
    places.push_back({x, line});
    x += width + spacing;
    lineEmpty = false;
  }
  return places;
}

}  // namespace tarnwick
