/*
 * Lays out and paints the key caps of a shortcut. setShortcut() turns the shortcut into labels and
 * measures one cap for each; the size queries and capRects(), which painting uses, then place
 * those measured caps through placedCaps(), so layout and drawing follow the same rules. The line
 * limit has two modes: the fixed width from setLineWidth() or, after wrapAtItsWidth(), the view's
 * current width.
 */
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

// The extent of the caps together.
QRectF bounds(const std::vector<QRectF>& caps) {
  // Uniting a null rectangle with a cap gives the cap itself, so the start adds nothing, and a
  // chord without caps has an extent of 0 by 0.
  QRectF united;
  for (const QRectF& cap : caps) united |= cap;
  return united;
}

}  // namespace

ChordView::ChordView(const Shortcut& shortcut, KeyboardKeycaps keycaps, QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setShortcut(shortcut, keycaps);
}

void ChordView::setShortcut(const Shortcut& shortcut, KeyboardKeycaps keycaps) {
  const std::vector<std::string> labels = chordLabels(shortcut, keycaps);
  labels_.clear();
  capSizes_.clear();
  // Both lists are filled in one loop and share their indexes; placedCaps() and paintEvent()
  // depend on that.
  for (const std::string& label : labels) {
    labels_.append(QString::fromStdString(label));
    capSizes_.push_back(Keycap::capSize(labels_.back()));
  }
  setAccessibleName(QString::fromStdString(joinedChordLabels(labels)));
  updateGeometry();
  update();
}

void ChordView::setLineWidth(int width) {
  if (width == lineWidth_) return;
  lineWidth_ = width;
  updateGeometry();
  update();
}

int ChordView::oneLineWidth(const Shortcut& shortcut, KeyboardKeycaps keycaps) {
  qreal width = 0;
  for (const std::string& label : chordLabels(shortcut, keycaps)) {
    // The gap is added only once a cap stands before it: caps 20 and 30 wide give 20 + 3 + 30 =
    // 53.
    width += (width > 0 ? kSpacing : 0) + Keycap::capSize(QString::fromStdString(label)).width();
  }
  return static_cast<int>(std::ceil(width));
}

void ChordView::wrapAtItsWidth() {
  wrapsAtItsWidth_ = true;
  // A preferred width lets the layout squeeze the view below its hint, down to the minimum, and
  // the height-for-width flag makes the layout ask how tall the wrapped lines then are.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

std::vector<QRectF> ChordView::placedCaps(int lineWidth) const {
  std::vector<double> widths;
  widths.reserve(capSizes_.size());
  qreal lineHeight = 0;
  for (const QSizeF& cap : capSizes_) {
    widths.push_back(cap.width());
    lineHeight = std::max(lineHeight, cap.height());
  }
  const std::vector<ChordCapPlace> places = chordCapPlaces(widths, kSpacing, lineWidth);
  std::vector<QRectF> caps;
  caps.reserve(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Each line is as tall as the tallest cap of the whole chord. With caps 20 high, the third
    // line starts at 2 * (20 + 3) = 46; a cap 16 high would sit 2 points lower, centred in its
    // line.
    const qreal lineTop = places[i].line * (lineHeight + kSpacing);
    const qreal y = lineTop + (lineHeight - capSizes_[i].height()) / 2;
    caps.emplace_back(QPointF(places[i].x, y), capSizes_[i]);
  }
  return caps;
}

std::vector<QRectF> ChordView::capRects() const {
  std::vector<QRectF> caps = placedCaps(lineWidth());
  // The lines together, centred in the view's height.
  const qreal top = (height() - bounds(caps).bottom()) / 2;
  for (QRectF& cap : caps) cap.translate(0, top);
  return caps;
}

QSize ChordView::sizeHint() const {
  // When wrapping, the hint is taken with no line limit rather than at the current width;
  // otherwise a view once made narrow would go on asking for that narrow width.
  const QRectF extent = bounds(placedCaps(wrapsAtItsWidth_ ? 0 : lineWidth_));
  return {static_cast<int>(std::ceil(extent.right())),
          static_cast<int>(std::ceil(extent.bottom()))};
}

QSize ChordView::minimumSizeHint() const {
  if (!wrapsAtItsWidth_) return sizeHint();
  // Every cap on a line of its own at the narrowest.
  qreal widest = 0;
  for (const QSizeF& cap : capSizes_) widest = std::max(widest, cap.width());
  return {static_cast<int>(std::ceil(widest)), heightForWidth(static_cast<int>(std::ceil(widest)))};
}

int ChordView::heightForWidth(int width) const {
  // A limit of 0 means no limit to placedCaps(), so a width of 0 or less is raised to 1. That puts
  // each cap on its own line instead of all on one.
  return static_cast<int>(std::ceil(bounds(placedCaps(std::max(width, 1))).bottom()));
}

void ChordView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Appearance appearance = Theme::appearance(*this);
  const std::vector<QRectF> caps = capRects();
  for (std::size_t i = 0; i < caps.size(); ++i) {
    Keycap::paint(painter, caps[i], labels_[static_cast<qsizetype>(i)], appearance);
  }
}

}  // namespace tarnwick
