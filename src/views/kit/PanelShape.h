#pragma once

#include <QWidget>

#include "views/kit/PanelSurfaceModel.h"

namespace tarnwick {

// The panels' surface on this machine: asked of the platform once.
const PanelSurface& currentPanelSurface();

// Readies a panel's top-level window before it is made: transparent around its plate where the
// screen composes windows.
void preparePanelWindow(QWidget& window, const PanelSurface& surface);

// Cuts a masked panel's window to its plate, `radius` at the corners; a translucent one is left
// as it is.
void shapePanelWindow(QWidget& window, const PanelSurface& surface, qreal radius);

}  // namespace tarnwick
