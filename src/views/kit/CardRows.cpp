/*
 * Stacks rows in a column and keeps parallel records of them: the widgets, whether each is shown,
 * and the dividers between them. Adding a row and showing or hiding one both end in
 * placeDividers(), which works out every divider afresh.
 */
#include "views/kit/CardRows.h"

#include <QVBoxLayout>
#include <algorithm>

#include "views/kit/Divider.h"

namespace tarnwick {

CardRows::CardRows(std::initializer_list<QWidget*> rows, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (QWidget* row : rows) addRow(row);
}

void CardRows::addRow(QWidget* row) {
  auto* column = static_cast<QVBoxLayout*>(layout());
  if (!rows_.empty()) {
    auto* divider = new Divider;
    dividers_.push_back(divider);
    column->addWidget(divider);
  }
  rows_.push_back(row);
  shown_.push_back(true);
  column->addWidget(row);
  placeDividers();
}

// Rows are to be hidden through here: placeDividers() reads shown_, not the widget's own
// visibility. A widget that was never added is ignored.
void CardRows::setRowShown(QWidget* row, bool shown) {
  const auto found = std::find(rows_.begin(), rows_.end(), row);
  if (found == rows_.end()) return;
  const auto index = static_cast<std::size_t>(found - rows_.begin());
  shown_[index] = shown;
  row->setVisible(shown);
  placeDividers();
}

void CardRows::placeDividers() {
  // A divider shows above a shown row that has a shown row somewhere above it.
  bool anyAbove = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // With rows A, B and C and A hidden, B's divider hides because nothing shown is above it, and
    // C's shows.
    if (i > 0) dividers_[i - 1]->setVisible(shown_[i] && anyAbove);
    anyAbove = anyAbove || shown_[i];
  }
}

}  // namespace tarnwick
