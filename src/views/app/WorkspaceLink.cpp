/*
 * Reuses the open settings window or opens a new one, then brings it forward.
 */
#include "views/app/WorkspaceLink.h"

#include <QWidget>

#include "app/AppModel.h"

namespace tarnwick {

namespace {

void bringForward(QWidget& window) {
  // show() alone would leave a minimized window minimized.
  if (window.isMinimized()) window.showNormal();
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

void WorkspaceLink::activate() const {
  if (preferences) model.setPage(Section::preferences);
  // An unset function counts as no window.
  if (QWidget* window = existingWindow ? existingWindow() : nullptr) {
    bringForward(*window);
    return;
  }
  if (QWidget* opened = openWindow()) bringForward(*opened);
}

}  // namespace tarnwick
