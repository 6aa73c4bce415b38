#pragma once

#include "platform/sim/SimWindowPainter.h"

namespace tarnwick {

// Draws a simulated window as a small Mac window of its own: a title bar with the three window
// buttons and the title, a sidebar in its application's colour, a heading and a few lines of text
// naming the window and its application. Drawn to scale, so a thumbnail looks like the window
// made small and a full-size capture like the window itself. Safe from any thread: it paints
// into an image of its own.
class QtSimWindowPainter final : public SimWindowPainter {
 public:
  Bitmap paint(const SimWindowLook& look, int width, int height) const override;
};

}  // namespace tarnwick
