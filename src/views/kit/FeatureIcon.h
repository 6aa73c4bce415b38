#pragma once

#include <QWidget>

#include "models/configuration/Section.h"

namespace tarnwick {

// A settings section's symbol on a 39-point tile of its tint: the symbol in the tint, the tile in
// the tint at 10.5 %, with continuous corners.
class FeatureIcon : public QWidget {
 public:
  explicit FeatureIcon(Section page, QWidget* parent = nullptr);

  Section page() const { return page_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Section page_;
};

}  // namespace tarnwick
