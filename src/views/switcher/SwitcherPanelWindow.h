#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/runtime/Scheduler.h"
#include "services/switcher/SwitcherPanel.h"
#include "views/kit/PanelShape.h"
#include "views/switcher/SwitcherOverlayView.h"

namespace tarnwick {

class ScreenMapping;
class ThumbnailScaler;

// Moves the pointer of the world the panels show to a point in its global top-left coordinates:
// the pointer over a real panel is the world's pointer, as a Mac's pointer over its panels is.
using PointerFeed = std::function<void(Point)>;

// The switcher's panel as a real window: frameless, above every other window, never activated and
// never given the keyboard focus, translucent around its plate. It holds one SwitcherOverlayView
// while it shows; closing hides it at once and lets go of that view on the next turn of the event
// loop, since the close may come from a click handler of that very view. Placed through the
// screen mapping: the plate at its own size in points, centred where the simulated frame's
// centre shows on the real screen.
class SwitcherPanelWindow final : public SwitcherPanel {
 public:
  // Thumbnails are scaled on `scheduler`'s background executor when there is one (it outlives the
  // panel). Pointer moves over the panel go to `pointerFeed` when there is one.
  // `surface` says how the window gets its rounded corners (tests choose one).
  SwitcherPanelWindow(const ScreenMapping& mapping, Scheduler* scheduler = nullptr,
                      ApplicationIcon icon = {}, PointerFeed pointerFeed = {},
                      PanelSurface surface = currentPanelSurface());
  ~SwitcherPanelWindow() override;

  void present(SwitcherOverlay overlay, const Rect& frame) override;
  // Unless it shows: the content made for `overlay` and placed, the window's picture made at its
  // size, the content drawn once into it, and a picture of a new size handed to the window server.
  void prepare(SwitcherOverlay overlay, const Rect& frame) override;
  void close() override;
  bool isVisible() const override;
  Rect frame() const override { return frame_; }
  bool contains(Point point) const override;

  // Makes the real window and the picture it is painted into, of `size`, without showing
  // anything: the first opening then paints at once instead of first making them (on X11 the
  // picture is kept for any later size that needs from half of it to all of it).
  void prepareWindow(QSize size);

  // The real window, and the view it shows (none while closed).
  QWidget& window() const { return *window_; }
  SwitcherOverlayView* content() const { return content_; }

 private:
  // The content made or updated for `overlay` and the window placed for `frame`, shown or not.
  void place(SwitcherOverlay overlay, const Rect& frame);
  // Lets go of the content on a later turn of the event loop: the call may come from inside it.
  void releaseContent();

  const ScreenMapping& mapping_;
  ApplicationIcon icon_;
  // Outlives the views it scales for, keeping their pictures from one opening to the next.
  std::unique_ptr<ThumbnailScaler> scaler_;
  std::unique_ptr<QWidget> window_;
  QPointer<SwitcherOverlayView> content_;
  Rect frame_;
  // The size of the window's picture last handed over to the window server whole, if any.
  QSize handedOver_;
  PanelSurface surface_;
  std::unique_ptr<QObject> pointerMoves_;
};

}  // namespace tarnwick
