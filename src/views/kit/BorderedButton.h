#pragma once

#include <QPushButton>

namespace tarnwick {

// The platform's bordered push button: its title on a card-coloured, continuously rounded
// plate with a hairline border. Its accessible name is its title.
class BorderedButton : public QPushButton {
 public:
  explicit BorderedButton(const QString& title = {}, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarnwick
