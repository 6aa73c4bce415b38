/*
 * Shows the deltas of a wheel scroll made over the card. wheelEvent() turns the Qt event into a
 * device scroll, passes it through the receive_ callback when there is one, and writes the
 * resulting event's deltas to the label. The label stays hidden until a first result arrives and
 * again after discardReadout().
 */
#include "views/pages/WheelTestPad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>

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

}  // namespace

WheelTestPad::WheelTestPad(Receive receive, QWidget* parent)
    : QWidget(parent),
      receive_(std::move(receive)),
      readout_(plainLabel({}, Fonts::monospaced(11))) {
  setAccessibleName("Wheel test");
  readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The label is hidden explicitly, because readout() takes the hidden flag to mean that there is
  // no result.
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
  // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
  // the pad's window is not shown, and a present result would then read as empty.
  return readout_->isHidden() ? QString() : readout_->text();
}

void WheelTestPad::discardReadout() {
  readout_->clear();
  readout_->hide();
}

void WheelTestPad::wheelEvent(QWheelEvent* qtEvent) {
  // The event is accepted before the early returns, so that a scroll without a result is not
  // passed on to the parent widget.
  qtEvent->accept();
  // A finer wheel's part of a notch makes no event yet, for the pad as for any application.
  const auto scroll = deviceScroll_.take(*qtEvent);
  if (!scroll) return;
  const std::uint64_t flags = eventFlags(qtEvent->modifiers());
  std::optional<Event> received;
  // Without a callback the scroll becomes an event directly, carrying the same modifier flags the
  // callback would have been given.
  if (receive_) {
    received = receive_(*scroll, flags);
  } else {
    received = scrollEvent(*scroll, false);
    received->setFlags(flags);
  }
  // When the callback returns no event, the previous readout stays as it was.
  if (!received) return;
  readout_->setText(QString::fromStdString(wheelReadout(receivedDeltas(*received))));
  readout_->show();
}

}  // namespace tarnwick
