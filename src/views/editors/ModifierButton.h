#pragma once

#include <QAbstractButton>

namespace tarnwick {

// One modifier toggle of the shortcut picker: its name in 12-point medium text on a small
// continuous rounded rectangle (at least 37 points wide, 5 points above and below the text),
// tinted with the accent while on. No bezel of the platform.
class ModifierButton : public QAbstractButton {
 public:
  explicit ModifierButton(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarnwick
