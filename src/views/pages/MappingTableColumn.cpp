/*
 * Wraps one table cell and reports the widths it was given instead of its content's, so cells
 * given equal widths can line up.
 */
#include "views/pages/MappingTableColumn.h"

#include <QHBoxLayout>

namespace tarnwick {

MappingTableColumn::MappingTableColumn(QWidget* content, int gutter, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, gutter, 0);
  layout->setSpacing(0);
  layout->addWidget(content);
}

void MappingTableColumn::setWidths(const MappingColumn& widths) {
  // Unchanged widths cause no new layout pass.
  if (widths == widths_) return;
  widths_ = widths;
  setMinimumWidth(widths.minimum);
  // The cap at the preferred width leaves spare room to a growing column.
  setMaximumWidth(widths.grows ? QWIDGETSIZE_MAX : widths.preferred);
  updateGeometry();
}

QSize MappingTableColumn::sizeHint() const {
  return {widths_.preferred, QWidget::sizeHint().height()};
}

QSize MappingTableColumn::minimumSizeHint() const {
  return {widths_.minimum, QWidget::minimumSizeHint().height()};
}

}  // namespace tarnwick
