#pragma once

class QWidget;

namespace tarnwick {

// Whether a control shows its focus ring: it has the keyboard focus and got it from the keyboard
// (Tab or Shift+Tab). As on the platform, a control focused by a click or by its window opening
// shows none, so that rings appear only for people who move the focus with keys.
bool showsFocusRing(const QWidget& widget);

// Starts noting how the focus moves, before the first control asks. Windows call it as they
// are made, so a Tab pressed before anything painted a control still counts.
void trackFocusReasons();

}  // namespace tarnwick
