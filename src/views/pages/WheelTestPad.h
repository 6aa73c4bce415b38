#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Event.h"
#include "platform/ScrollEvents.h"
#include "platform/qt/QtDeviceScroll.h"

class QLabel;
class QWheelEvent;

namespace tarnwick {

// The wheel test card of the mouse page: scrolling over it shows the deltas of the last wheel
// event as an application receives it, the system's natural scrolling and the engine's wheel
// rewriting applied. Every event replaces the readout, a gesture's begin and end and its
// momentum included. It takes every wheel event over the card and hands none on, so the page
// never scrolls under it.
class WheelTestPad : public QWidget {
 public:
  // The event an application receives from a device's scroll over the pad, with these modifier
  // flags held; none when none arrives (the engine sends a shortcut in its place).
  using Receive =
      std::function<std::optional<Event>(const DeviceScroll& scroll, std::uint64_t flags)>;

  // Without `receive`, the pad shows the system's event as a device without natural scrolling
  // makes it.
  explicit WheelTestPad(Receive receive, QWidget* parent = nullptr);

  // The readout shown; empty before the first event.
  QString readout() const;
  // Forgets the readout, as when the person leaves the pad.
  void discardReadout();

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  Receive receive_;
  QtDeviceScroll deviceScroll_;
  QLabel* readout_;
};

}  // namespace tarnwick
