/*
 * Builds a row of checkable buttons over a painted track and keeps the chosen index apart from the
 * buttons' own checked state. A click goes to the host's callback first, and the buttons are then
 * set again from the stored index, so the host decides what stays chosen. Only setSelected changes
 * that index; it starts at -1, with no segment chosen.
 */
#include "views/kit/SegmentedControl.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"
#include "views/kit/FocusRing.h"

namespace tarnwick {

namespace {

constexpr int kSegmentedControlHeight = 24;
// The track shows this far around the segments, which leaves them 24 - 2 * 2 = 20 high.
constexpr int kInset = 2;
constexpr qreal kTrackRadius = 7;
constexpr qreal kSegmentRadius = 5.5;
constexpr qreal kSegmentedControlSidePadding = 12;
constexpr qreal kTrackOpacity = 0.06;
constexpr qreal kDarkTrackOpacity = 0.1;

}  // namespace

// One segment: its title, and the raised face while chosen.
class SegmentedControl::Segment : public QAbstractButton {
 public:
  Segment(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    // Exclusive among the buttons of the same parent, so checking one segment unchecks the one
    // before it.
    setAutoExclusive(true);
    // Reached by Tab only: a click chooses a segment without taking the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setFont(Fonts::system(12, QFont::Medium));
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    // Rounded up, so that a fractional text width does not cost the title its last pixel.
    return {static_cast<int>(
                std::ceil(metrics.horizontalAdvance(text()) + 2 * kSegmentedControlSidePadding)),
            kSegmentedControlHeight - 2 * kInset};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Theme::appearance(*this);
    const bool dark = appearance == Appearance::dark;
    if (isChecked()) {
      const QRectF face = QRectF(rect());
      // The shadow goes down before the face, which then covers all but what is offset.
      fillContinuous(painter, face.translated(0, 0.5), kSegmentRadius,
                     QColor(0, 0, 0, dark ? 80 : 28));
      fillContinuous(painter, face, kSegmentRadius,
                     dark ? QColor(99, 99, 99) : QColor(255, 255, 255));
    }
    if (showsFocusRing(*this)) {
      strokeContinuousInside(painter, QRectF(rect()), kSegmentRadius, Theme::accent(appearance),
                             1.5);
    }
    painter.setPen(isEnabled() ? Theme::primaryText(appearance) : Theme::tertiaryText(appearance));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
  }
};

SegmentedControl::SegmentedControl(const QString& label, const QStringList& titles,
                                   std::function<void(int)> choose, QWidget* parent)
    : QWidget(parent), choose_(std::move(choose)) {
  setAccessibleName(label);
  setFixedHeight(kSegmentedControlHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, kInset, kInset, kInset);
  row->setSpacing(0);
  for (int index = 0; index < titles.size(); ++index) {
    auto* segment = new Segment(titles[index], this);
    segments_.push_back(segment);
    // Equal stretch factors share the width evenly, whatever the lengths of the titles.
    row->addWidget(segment, 1);
    // The button has already checked itself when this runs. With 0 selected and 2 clicked, a host
    // that calls setSelected(2) inside choose_ keeps 2; if it does nothing, selected_ is still 0
    // and the second line puts the raised face back there.
    connect(segment, &QAbstractButton::clicked, this, [this, index] {
      if (choose_) choose_(index);
      setSelected(selected_);
    });
  }
}

// A negative index clears the choice. setChecked does not emit clicked, so calling this from the
// host's callback does not call choose_ again.
void SegmentedControl::setSelected(int index) {
  selected_ = index;
  for (int i = 0; i < count(); ++i) {
    // Auto-exclusive buttons cannot all be unchecked; leave it off while none is chosen.
    segments_[static_cast<std::size_t>(i)]->setAutoExclusive(index >= 0);
    // Going from 0 to 2, unchecking 0 has no effect while it is the exclusive group's checked
    // button; checking 2 then unchecks it.
    segments_[static_cast<std::size_t>(i)]->setChecked(i == index);
  }
  update();
}

QAbstractButton* SegmentedControl::segment(int index) const {
  return segments_.at(static_cast<std::size_t>(index));
}

// Sized so that each segment can be as wide as the widest: hints of 60 and 80 give 2 * 80 + 4 =
// 164.
QSize SegmentedControl::sizeHint() const {
  int widest = 0;
  for (const Segment* segment : segments_) widest = std::max(widest, segment->sizeHint().width());
  return {widest * count() + 2 * kInset, kSegmentedControlHeight};
}

// Paints only the track; the segments are child widgets and are drawn on top of it afterwards.
void SegmentedControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  fillContinuous(painter, QRectF(rect()), kTrackRadius,
                 Theme::foreground(appearance, appearance == Appearance::dark ? kDarkTrackOpacity
                                                                              : kTrackOpacity));
}

}  // namespace tarnwick
