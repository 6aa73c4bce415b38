#pragma once

#include <QWidget>
#include <initializer_list>
#include <vector>

namespace tarnwick {

class Divider;

// The content of a card that holds rows one under the other with no spacing, a hairline between
// each two shown rows. A hidden row takes its divider with it, so no two lines ever meet and
// none is left at an edge. Put it on a card with cardSurface().
class CardRows : public QWidget {
 public:
  explicit CardRows(std::initializer_list<QWidget*> rows = {}, QWidget* parent = nullptr);

  void addRow(QWidget* row);
  void setRowShown(QWidget* row, bool shown);

 private:
  void placeDividers();

  std::vector<QWidget*> rows_;
  std::vector<bool> shown_;
  std::vector<Divider*> dividers_;  // dividers_[i] sits above rows_[i + 1]
};

}  // namespace tarnwick
