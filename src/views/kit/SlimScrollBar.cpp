#include "views/kit/SlimScrollBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr int kWidth = 12;
constexpr qreal kKnobWidth = 6;
constexpr qreal kEndInset = 3;

// Lays the bar over the scroll area's view rather than beside it, as the platform's scroll
// indicators float over the page: the page keeps its width whether it scrolls or not, so nothing
// moves sideways when it starts or stops scrolling.
class OverlaidScrollBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_ScrollView_ScrollBarOverlap) return kWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

SlimScrollBar::SlimScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setAttribute(Qt::WA_Hover);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  auto* style = new OverlaidScrollBarStyle(QApplication::style()->name());
  style->setParent(this);
  setStyle(style);
}

QSize SlimScrollBar::sizeHint() const { return {kWidth, QScrollBar::sizeHint().height()}; }

QRectF SlimScrollBar::knob() const {
  // The knob's length is the page's share of the whole, along the bar without arrows.
  const qreal length = height() - 2 * kEndInset;
  const qreal range = maximum() - minimum() + pageStep();
  const qreal knobLength = std::min(length, std::max<qreal>(24, length * pageStep() / range));
  const qreal top = kEndInset + (length - knobLength) * (value() - minimum()) / std::max(1, maximum() - minimum());
  return {(width() - kKnobWidth) / 2, top, kKnobWidth, knobLength};
}

void SlimScrollBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || maximum() <= minimum()) return;
  const QRectF knob = this->knob();
  const qreal y = event->position().y();
  if (y >= knob.top() && y <= knob.bottom()) {
    grab_ = y - knob.top();
    setSliderDown(true);
  } else {
    triggerAction(y < knob.top() ? SliderPageStepSub : SliderPageStepAdd);
  }
}

void SlimScrollBar::mouseMoveEvent(QMouseEvent* event) {
  if (grab_ < 0) return;
  const QRectF knob = this->knob();
  const qreal travel = height() - 2 * kEndInset - knob.height();
  if (travel <= 0) return;
  const qreal top = event->position().y() - grab_ - kEndInset;
  setSliderPosition(minimum() + static_cast<int>(std::lround((maximum() - minimum()) * std::clamp(top / travel, 0.0, 1.0))));
}

void SlimScrollBar::mouseReleaseEvent(QMouseEvent*) {
  grab_ = -1;
  setSliderDown(false);
  update();
}

void SlimScrollBar::paintEvent(QPaintEvent*) {
  if (maximum() <= minimum()) return;
  const QRectF knob = this->knob();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::foreground(Theme::appearance(*this), underMouse() || isSliderDown() ? 0.45 : 0.28));
  painter.drawRoundedRect(knob, kKnobWidth / 2, kKnobWidth / 2);
}

}  // namespace tarnwick
