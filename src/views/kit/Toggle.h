#pragma once

#include <QAbstractButton>

namespace tarnwick {

// A switch: a pill-shaped track, accent-filled while on, with a round white knob that sits at
// the trailing end while on. It shows no text: its label is its accessible name only. Regular
// switches sit in setting rows; small ones in list cards; mini ones in table rows.
class Toggle : public QAbstractButton {
 public:
  enum class Size { regular, small, mini };

  explicit Toggle(const QString& accessibleName, Size size = Size::regular,
                  QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Size size_;
};

}  // namespace tarnwick
