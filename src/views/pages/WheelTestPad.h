#pragma once

#include <QWidget>
#include <functional>

#include "platform/Event.h"

class QLabel;
class QWheelEvent;

namespace tarnwick {

class EventSystem;
class EventTapProxy;

// The wheel test card of the mouse page: scrolling over it shows the deltas of the last wheel
// event as an application receives them, after the engine's wheel rewriting. It takes every
// wheel event over the card and hands none on, so the page never scrolls under it.
class WheelTestPad : public QWidget {
 public:
  // Rewrites one wheel event as the engine would before an application gets it; false when the
  // engine would swallow it (a zoom shortcut goes out in its place). `events` and `proxy` stand
  // for the system around this one event.
  using Rewrite = std::function<bool(Event& event, EventSystem& events, EventTapProxy& proxy)>;

  explicit WheelTestPad(Rewrite rewrite, QWidget* parent = nullptr);

  // The readout shown; empty before the first event.
  QString readout() const;
  // Forgets the readout, as when the person leaves the pad.
  void discardReadout();

  // A wheel event of the platform as the device reports it: lines for a mouse wheel (one step
  // of 120 eighths of a degree is one line), points for precise scrolling, which is every event
  // of a trackpad gesture, its phases and momentum included.
  static Event platformEvent(const QWheelEvent& event);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  Rewrite rewrite_;
  QLabel* readout_;
};

}  // namespace tarnwick
