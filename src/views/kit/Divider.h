#pragma once

#include <QWidget>

namespace tarnwick {

// A horizontal hairline in the line colour, one point high, inset by `inset` points on both
// sides; it separates the rows of a card. A vertical one separates side-by-side areas.
class Divider : public QWidget {
 public:
  explicit Divider(int inset = 0, QWidget* parent = nullptr);
  Divider(int leadingInset, int trailingInset, QWidget* parent = nullptr);
  static Divider* vertical();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int inset_;
  int trailingInset_;
  bool vertical_ = false;
};

}  // namespace tarnwick
