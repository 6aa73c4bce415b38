#include "views/kit/CardSurface.h"

#include <QChildEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kCardSurfaceCornerRadius = 12;

}  // namespace

// The border, drawn over the content; it takes no clicks and is not part of the accessible tree's
// controls.
class CardSurface::Outline : public QWidget {
 public:
  explicit Outline(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    strokeContinuousInside(painter, rect(), kCardSurfaceCornerRadius,
                           Theme::line(Theme::appearance(*this)), 1);
  }
};

CardSurface::CardSurface(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
  outline_ = new Outline(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (content_) layout->addWidget(content_);
  outline_->raise();
}

void CardSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  fillContinuous(painter, rect(), kCardSurfaceCornerRadius, Theme::card(Theme::appearance(*this)));
}

void CardSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  outline_->setGeometry(rect());
}

void CardSurface::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // Children added later would cover the border: keep it on top.
  if (event->added() && outline_ && event->child() != outline_) outline_->raise();
}

CardSurface* cardSurface(QWidget* content) { return new CardSurface(content); }

}  // namespace tarnwick
