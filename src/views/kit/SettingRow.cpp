/*
 * Lays out a title over its detail in one column and an optional control beside it, then lends the
 * two texts to the control's accessibility properties where those are empty. All of it happens in
 * the constructor, and the members only keep pointers to the widgets placed.
 */
#include "views/kit/SettingRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "views/kit/Fonts.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

constexpr int kSettingRowSidePadding = 17;
constexpr int kSettingRowVerticalPadding = 13;
constexpr int kSettingRowSpacing = 16;
constexpr int kSettingRowTextSpacing = 4;
constexpr int kMinimumGap = 8;

}  // namespace

SettingRow::SettingRow(const QString& title, const QString& detail, QWidget* control,
                       QWidget* parent)
    : QWidget(parent),
      title_(plainLabel(title, Fonts::system(13, QFont::DemiBold))),
      detail_(wrappedLabel(detail, Fonts::system(12), TextTone::secondary)),
      control_(control) {

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(kSettingRowTextSpacing);
  // A control taller than the texts keeps them together, centred beside it.
  texts->addStretch();
  texts->addWidget(title_);
  texts->addWidget(detail_);
  texts->addStretch();

  // Made on this widget, so adding the text column to it also makes the two labels children of the
  // row.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kSettingRowSidePadding, kSettingRowVerticalPadding,
                          kSettingRowSidePadding, kSettingRowVerticalPadding);
  row->setSpacing(0);
  // The only stretch in the row: the texts take all the width left over, which keeps the control
  // at the right edge.
  row->addLayout(texts, 1);
  // The spacing of 16 either side of a flexible gap of at least 8 points.
  row->addSpacing(kSettingRowSpacing);
  row->addSpacing(kMinimumGap);
  row->addSpacing(kSettingRowSpacing);
  // A null control is allowed and leaves a row of texts only.
  if (control_) {
    row->addWidget(control_, 0, Qt::AlignVCenter);
    if (control_->accessibleName().isEmpty()) control_->setAccessibleName(title);
    if (control_->accessibleDescription().isEmpty()) control_->setAccessibleDescription(detail);
  }
}

}  // namespace tarnwick
