#pragma once

#include <QWidget>

#include "models/windows/SnapAction.h"

namespace tarnwick {

// The small picture of where a snap action puts the window: a 48 by 31 screen in the accent, the
// target area filled. Decorative: it takes no clicks and stays out of the accessible tree.
class SnapDiagram : public QWidget {
 public:
  explicit SnapDiagram(SnapAction action, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {48, 31}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SnapAction action_;
};

}  // namespace tarnwick
