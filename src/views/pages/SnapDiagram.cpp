/*
 * Paints a miniature screen and, within it, the rectangle that snapDiagramTarget gives for the
 * action. The colours are one accent at different opacities, looked up again on each paint so that
 * they follow the widget's appearance.
 */
#include "views/pages/SnapDiagram.h"

#include <QPainter>

#include "views/kit/Accessibility.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Theme.h"
#include "views/pages/WindowSettingsModel.h"

namespace tarnwick {

namespace {

// Replaces the colour's alpha rather than multiplying it.
QColor withOpacity(QColor colour, qreal opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

}  // namespace

SnapDiagram::SnapDiagram(SnapAction action, QWidget* parent) : QWidget(parent), action_(action) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  markDecorative(*this);
  setFixedSize(sizeHint());
}

void SnapDiagram::paintEvent(QPaintEvent*) {
  const QColor accent = Theme::accent(Theme::appearance(*this));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF screen(0, 0, kSnapDiagramWidth, kSnapDiagramHeight);
  fillContinuous(painter, screen, 4, withOpacity(accent, 0.055));
  const SnapDiagramRect target = snapDiagramTarget(action_);
  fillContinuous(painter, QRectF(target.x, target.y, target.width, target.height), 2,
                 withOpacity(accent, 0.42));
  // The outline comes last and inside the edge, so the target's fill cannot cover it and the
  // widget's bounds do not clip it.
  strokeContinuousInside(painter, screen, 4, withOpacity(accent, 0.5), 1);
}

}  // namespace tarnwick
