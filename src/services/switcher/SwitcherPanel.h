#pragma once

#include <memory>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "services/switcher/SwitcherOverlay.h"

namespace tarnwick {

// The panel that shows the switcher's overlay: a borderless, non-activating window above every
// other ("Tarnwick Window Switcher"), on every Space, that never takes the keyboard from the
// front application; keys reach the switcher through the event tap. It answers clicks at once.
// The switcher makes one on its first presentation and keeps it. Main thread only.
//
// Frames and points are in the system's bottom-left screen coordinates.
class SwitcherPanel {
 public:
  virtual ~SwitcherPanel() = default;

  // Shows `overlay`, replacing what the panel showed (and reusing its content while it shows
  // one), at `frame`, and orders the panel front without activating the program. `frame` is
  // the plate's place on the display: its layout's size in panel points divided by the
  // panels' `displayScale()`.
  virtual void present(SwitcherOverlay overlay, const Rect& frame) = 0;
  // Readies the panel, while it does not show, to present `overlay` at `frame` soon: the switcher
  // asks as its presentation delay starts, so that what can be made before (the content laid
  // out, the window's picture) does not wait until after the delay.
  virtual void prepare(SwitcherOverlay /*overlay*/, const Rect& /*frame*/) {}
  // Orders the panel out at once and releases its content on a later turn of the event loop,
  // never inside this call: it may come from a click handler of that very content.
  virtual void close() = 0;

  virtual bool isVisible() const = 0;
  virtual Rect frame() const = 0;
  // Whether a click at `point` lands on the panel or on a window the panel owns, such as a
  // card's context menu, which may reach beyond the panel's frame.
  virtual bool contains(Point point) const = 0;
};

// The full-size picture of the selected window ("Tarnwick Selected Window Preview"): a
// click-through, non-activating panel placed exactly over the window's place, never constrained
// to a screen, level with the switcher's panel and just below it. Made on first use and kept.
// Main thread only.
class SelectedWindowPanel {
 public:
  virtual ~SelectedWindowPanel() = default;

  // Shows `image`, scaled to fit, filling `frame` (points), just below `switcherPanel`; orders
  // the panel in when it is not visible.
  virtual void display(const SharedBitmap& image, const Rect& frame,
                       const SwitcherPanel& switcherPanel) = 0;
  // Orders the panel out and lets go of its image.
  virtual void clear() = 0;
  virtual bool isVisible() const = 0;
};

// Makes the switcher's panels: the views implement it; the switcher asks once for each.
class SwitcherPanels {
 public:
  virtual ~SwitcherPanels() = default;
  virtual std::unique_ptr<SwitcherPanel> makeSwitcherPanel() = 0;
  // Readies the switcher's panel that the next makeSwitcherPanel() hands out, if one is made
  // already (see SwitcherPanel::prepare): the switcher makes its panel on its first presentation.
  virtual void prepareSwitcherPanel(SwitcherOverlay /*overlay*/, const Rect& /*frame*/) {}
  virtual std::unique_ptr<SelectedWindowPanel> makeSelectedWindowPanel() = 0;

  // The panels' own points that one point of the displays spans where the panels show. The
  // switcher's panel draws at its own size in points: where the displays are shown scaled (a
  // simulated display fitted into a window), it has that much more or less room on a display
  // than the display's size in points says. 1 where panels and displays share their points.
  virtual double displayScale() const = 0;
  // The pixels one point of the displays spans where the panels show: a full-size preview
  // captured with more would only be scaled down again.
  virtual double displayPixelDensity() const = 0;
};

}  // namespace tarnwick
