#pragma once

#include <QAbstractButton>

class QMenu;

namespace tarnwick {

// The keyboard preview's rule menu as it shows closed: the chosen rule's title and a chevron on a
// faint capsule, 24 points high. Clicking opens its menu under it; a disabled one does nothing.
class RuleMenuButton : public QAbstractButton {
 public:
  explicit RuleMenuButton(QWidget* parent = nullptr);

  QMenu* menu() const { return menu_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openMenu();

  QMenu* menu_;
};

}  // namespace tarnwick
