#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/DesktopScene.h"

namespace tarnwick {

// The look of the desktop picture in one appearance.
struct DesktopLook {
  bool dark = false;
  QColor ink() const;    // primary text
  QColor quiet() const;  // secondary text
};

// Draws the parts of the simulated display in world points (the painter's transform maps world
// points to pixels). Outside texts are drawn as plain text.
namespace DesktopPainter {

void paintWallpaper(QPainter& painter, const Rect& display, const DesktopLook& look);
// One window at its frame: shadow, title bar (where titleBarFrame puts it, if anywhere) with its
// buttons and title, a sidebar in its application's colour, its title as a heading and, when it
// shows them, the lines of what its application received.
void paintWindow(QPainter& painter, const SceneWindow& window, std::optional<Rect> titleBar,
                 const std::vector<ReceivedLine>& received, const DesktopLook& look);
// The menu bar across the display: the front application's name in bold, then its menus. The
// status items are widgets of their own at its right end.
void paintMenuBar(QPainter& painter, const DesktopScene& scene, const DesktopLook& look);
// The dock below the visible frame (dockLayout): the running regular applications' icons, each
// with its dot.
void paintDock(QPainter& painter, const DesktopScene& scene, const DesktopLook& look,
               const std::function<QImage(const SceneDockItem&)>& icon);

}  // namespace DesktopPainter
}  // namespace tarnwick
