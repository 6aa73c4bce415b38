#pragma once

#include <QWidget>
#include <vector>

#include "views/kit/ApplicationIcons.h"

namespace tarnwick::viewtest {

// The application icons a widget shows now, in the order it holds them.
inline std::vector<ApplicationIconView*> shownIcons(QWidget& widget) {
  std::vector<ApplicationIconView*> icons;
  for (auto* child : widget.findChildren<QWidget*>()) {
    auto* icon = dynamic_cast<ApplicationIconView*>(child);
    if (icon && icon->isVisible()) icons.push_back(icon);
  }
  return icons;
}

}  // namespace tarnwick::viewtest
