#pragma once

#include <QComboBox>

namespace tarnwick {

// The platform's pop-up button: the chosen item's title on a button face with a chevron at the
// right; clicking opens the list of items. Its label is hidden, given for accessibility. A
// fixed width of 0 lets it take its natural size.
class PopUpPicker : public QComboBox {
 public:
  PopUpPicker(const QString& label, const QStringList& items, int width = 0,
              QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarnwick
