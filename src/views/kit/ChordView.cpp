#include "views/kit/ChordView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/kit/ChordViewModel.h"
#include "views/kit/Keycap.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kSpacing = 3;

}  // namespace

ChordView::ChordView(const Shortcut& shortcut, KeyboardKeycaps keycaps, QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setShortcut(shortcut, keycaps);
}

void ChordView::setShortcut(const Shortcut& shortcut, KeyboardKeycaps keycaps) {
  const std::vector<std::string> labels = chordLabels(shortcut, keycaps);
  labels_.clear();
  for (const std::string& label : labels) labels_.append(QString::fromStdString(label));
  setAccessibleName(QString::fromStdString(joinedChordLabels(labels)));
  updateGeometry();
  update();
}

QSize ChordView::sizeHint() const {
  qreal width = 0;
  qreal height = 0;
  for (const QString& label : labels_) {
    const QSizeF cap = Keycap::capSize(label);
    width += cap.width();
    height = std::max(height, cap.height());
  }
  width += kSpacing * static_cast<qreal>(std::max<qsizetype>(labels_.size() - 1, 0));
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

std::vector<QRectF> ChordView::capRects() const {
  std::vector<QRectF> rects;
  qreal x = 0;
  for (const QString& label : labels_) {
    const QSizeF cap = Keycap::capSize(label);
    rects.emplace_back(QPointF(x, (height() - cap.height()) / 2), cap);
    x += cap.width() + kSpacing;
  }
  return rects;
}

void ChordView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Appearance appearance = Theme::appearance(*this);
  const std::vector<QRectF> rects = capRects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    Keycap::paint(painter, rects[i], labels_[static_cast<qsizetype>(i)], appearance);
  }
}

}  // namespace tarnwick
