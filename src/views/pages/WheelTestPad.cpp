#include "views/pages/WheelTestPad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "platform/EventFlags.h"
#include "platform/EventSystem.h"
#include "platform/EventTaps.h"
#include "views/kit/CardSurface.h"
#include "views/kit/FeatureIcon.h"
#include "views/kit/Fonts.h"
#include "views/kit/Text.h"
#include "views/pages/WheelTestPadModel.h"
#include "views/kit/ModifierFlags.h"

namespace tarnwick {

namespace {

constexpr int kWheelTestPadMargin = 16;
constexpr int kWheelTestPadSpacing = 14;
constexpr int kWheelTestPadTextSpacing = 4;
constexpr double kAnglePerLine = 120;  // eighths of a degree: one wheel notch
constexpr double kPointsPerLine = 10;

// The fields the platform's headers leave unnamed: wheel notches per axis.
constexpr std::uint32_t kVerticalSteps = 178;
constexpr std::uint32_t kHorizontalSteps = 177;

// The system as it stands around one Qt wheel event: its natural-scrolling setting is the
// event's own, and nothing posted through it goes anywhere, since the pad only reads the result.
class PadSystem final : public EventSystem, public EventTapProxy {
 public:
  explicit PadSystem(bool inverted) : inverted_(inverted) {}

  std::optional<EventSource> sourceFrom(const Event&) override {
    return EventSource{.stateID = 0, .pixelsPerLine = kPointsPerLine};
  }
  std::optional<Event> createKeyboardEvent(const EventSource*, std::uint16_t keyCode,
                                           bool keyDown) override {
    Event event(keyDown ? EventType::keyDown : EventType::keyUp);
    event.setIntegerField(EventField::keyboardKeycode, keyCode);
    return event;
  }
  std::optional<std::string> characters(const Event&, std::uint64_t) override { return {}; }
  std::optional<bool> isDirectionInvertedFromDevice(const Event&) { return inverted_; }
  Point mouseLocation() override { return {}; }
  void postToPid(std::int32_t, const Event&) override {}
  void postEvent(const Event&) override {}

 private:
  bool inverted_;
};

std::int64_t gesturePhase(Qt::ScrollPhase phase) {
  switch (phase) {
    case Qt::ScrollBegin: return 1;
    case Qt::ScrollUpdate: return 2;
    case Qt::ScrollEnd: return 4;
    case Qt::NoScrollPhase:
    case Qt::ScrollMomentum: break;
  }
  return 0;
}

// Precise scrolling is a trackpad's or another device's that reports points. The precision
// belongs to the whole gesture: its begin and end carry no movement and its momentum may come
// without points, yet an application reads every one of them in points.
bool isPrecise(const QWheelEvent& event) {
  return !event.pixelDelta().isNull() || event.phase() != Qt::NoScrollPhase;
}

// A precise event's movement in points; a gesture that reports only angles moves a line's worth
// of points per notch.
QPointF preciseDelta(const QWheelEvent& event) {
  if (!event.pixelDelta().isNull()) return QPointF(event.pixelDelta());
  return QPointF(event.angleDelta()) * (kPointsPerLine / kAnglePerLine);
}

}  // namespace

WheelTestPad::WheelTestPad(Rewrite rewrite, QWidget* parent)
    : QWidget(parent),
      rewrite_(std::move(rewrite)),
      readout_(plainLabel({}, Fonts::monospaced(11))) {
  setAccessibleName("Wheel test");
  readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  readout_->hide();

  auto* texts = new QVBoxLayout;
  texts->setSpacing(kWheelTestPadTextSpacing);
  texts->addWidget(plainLabel("Wheel test", Fonts::headline()));
  texts->addWidget(plainLabel("Scroll here to see what an app receives.", Fonts::caption(),
                              TextTone::secondary));

  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(kWheelTestPadMargin, kWheelTestPadMargin, kWheelTestPadMargin,
                          kWheelTestPadMargin);
  row->setSpacing(kWheelTestPadSpacing);
  row->addWidget(new FeatureIcon(Section::mouse), 0, Qt::AlignVCenter);
  row->addLayout(texts);
  row->addStretch();
  row->addWidget(readout_, 0, Qt::AlignVCenter);

  auto* card = new QVBoxLayout(this);
  card->setContentsMargins(0, 0, 0, 0);
  card->addWidget(cardSurface(content));
  // Every wheel event over the card reaches the pad itself.
  for (QWidget* child : findChildren<QWidget*>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString WheelTestPad::readout() const {
  return readout_->isHidden() ? QString() : readout_->text();
}

void WheelTestPad::discardReadout() {
  readout_->clear();
  readout_->hide();
}

Event WheelTestPad::platformEvent(const QWheelEvent& qtEvent) {
  Event event(EventType::scrollWheel);
  event.setFlags(eventFlags(qtEvent.modifiers()));
  if (isPrecise(qtEvent)) {
    const QPointF points = preciseDelta(qtEvent);
    const double dy = points.y();
    const double dx = points.x();
    event.setIntegerField(EventField::scrollDeltaAxis1, std::lround(dy / kPointsPerLine));
    event.setDoubleField(EventField::scrollFixedPtDeltaAxis1, dy / kPointsPerLine);
    event.setIntegerField(EventField::scrollPointDeltaAxis1, std::llround(dy));
    event.setIntegerField(EventField::scrollDeltaAxis2, std::lround(dx / kPointsPerLine));
    event.setDoubleField(EventField::scrollFixedPtDeltaAxis2, dx / kPointsPerLine);
    event.setIntegerField(EventField::scrollPointDeltaAxis2, std::llround(dx));
    event.setIntegerField(EventField::scrollIsContinuous, 1);
    const bool momentum = qtEvent.phase() == Qt::ScrollMomentum;
    event.setIntegerField(EventField::scrollPhase, gesturePhase(qtEvent.phase()));
    event.setIntegerField(EventField::scrollMomentumPhase, momentum ? 2 : 0);
    return event;
  }
  const QPoint angle = qtEvent.angleDelta();
  const double dy = angle.y() / kAnglePerLine;
  const double dx = angle.x() / kAnglePerLine;
  const auto notches = [](double lines) {
    return lines == 0
               ? 0
               : (lines < 0 ? -1 : 1) * std::max<std::int64_t>(1, std::llround(std::abs(lines)));
  };
  event.setIntegerField(EventField::scrollDeltaAxis1, std::llround(dy));
  event.setDoubleField(EventField::scrollFixedPtDeltaAxis1, dy);
  event.setIntegerField(EventField::scrollPointDeltaAxis1, std::llround(dy * kPointsPerLine));
  event.setIntegerField(EventField::scrollDeltaAxis2, std::llround(dx));
  event.setDoubleField(EventField::scrollFixedPtDeltaAxis2, dx);
  event.setIntegerField(EventField::scrollPointDeltaAxis2, std::llround(dx * kPointsPerLine));
  event.setIntegerField(kVerticalSteps, notches(dy));
  event.setIntegerField(kHorizontalSteps, notches(dx));
  event.setIntegerField(EventField::scrollIsContinuous, 0);
  return event;
}

void WheelTestPad::wheelEvent(QWheelEvent* qtEvent) {
  qtEvent->accept();
  // A gesture's begin and end, and its momentum's end, move nothing: shown, they would leave
  // "+0.0" on the pad after every trackpad scroll instead of what the scroll did.
  const bool still = qtEvent->pixelDelta().isNull() && qtEvent->angleDelta().isNull();
  if (still && qtEvent->phase() != Qt::NoScrollPhase) return;
  Event event = platformEvent(*qtEvent);
  PadSystem system(qtEvent->inverted());
  if (rewrite_ && !rewrite_(event, system, system)) return;
  readout_->setText(QString::fromStdString(wheelReadout(receivedDeltas(event))));
  readout_->show();
}

}  // namespace tarnwick
