#pragma once

#include <QWidget>

namespace tarnwick {

// A horizontal hairline in the line colour, one point high, inset by `inset` points on both
// sides; it separates the rows of a card.
class Divider : public QWidget {
 public:
  explicit Divider(int inset = 0, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int inset_;
};

}  // namespace tarnwick
