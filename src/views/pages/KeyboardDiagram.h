#pragma once

#include <QRectF>
#include <optional>

#include "models/input/Shortcut.h"

class QPainter;

namespace tarnwick {

// Draws the keyboard of the preview card into `area`, its caps lit for `chord`. The diagram is a
// picture, not a control: the card paints it itself and it has no place in the accessible tree.
void paintKeyboardDiagram(QPainter& painter, const QRectF& area, KeyboardKeycaps keycaps,
                          const std::optional<Shortcut>& chord);

}  // namespace tarnwick
