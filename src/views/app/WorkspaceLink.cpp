#include "views/app/WorkspaceLink.h"

#include <QApplication>
#include <QWidget>

#include "app/AppModel.h"
#include "views/app/SettingsWindow.h"

namespace tarnwick {

namespace {

void bringForward(QWidget& window) {
  if (window.isMinimized()) window.showNormal();
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

void WorkspaceLink::activate() const {
  if (preferences) model.setPage(Section::preferences);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // A plain window, not a panel, dialog, tool or menu, can be the main one.
    if (window->windowType() == Qt::Window && window->windowTitle() == QLatin1String(SettingsWindow::kTitle)) {
      bringForward(*window);
      return;
    }
  }
  if (QWidget* opened = openWindow()) bringForward(*opened);
}

}  // namespace tarnwick
