#pragma once

#include <QWidget>

#include "views/kit/Theme.h"
#include "views/pages/AccessSetupModel.h"

class QPainter;

namespace tarnwick {

// The before-and-after picture of what a permission gives, drawn from simple shapes: for
// Accessibility the chosen window comes to the front, for Screen Recording the switcher's tiles
// show the windows' contents. Decorative: it stays out of the accessible tree.
class PermissionIllustration : public QWidget {
 public:
  explicit PermissionIllustration(AccessStep step, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // A mini window of Calendar or Notes, 71 by 44, drawn with its top-left corner at the origin.
  enum class MiniApp { calendar, notes };
  static void paintMiniWindow(QPainter& painter, MiniApp app, Appearance appearance);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF pictureSize() const;
  void paintPicture(QPainter& painter, const QRectF& frame, bool after,
                    Appearance appearance) const;

  AccessStep step_;
};

}  // namespace tarnwick
