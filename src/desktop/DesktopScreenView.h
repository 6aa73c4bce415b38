#pragma once

#include <QPointer>
#include <QTransform>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <optional>

#include "desktop/DesktopScene.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/qt/QtDeviceScroll.h"

class QMenu;
class QToolButton;

namespace tarnwick {

struct DesktopLook;

class KeyboardRoster;
class ScreenMapping;
class SimDesktop;

// The picture of the simulated main display, and the person's hands on it: while it has the
// focus, key presses and releases are sent from the chosen simulated keyboard; mouse buttons,
// moves and the wheel over the display are the simulated mouse's, at the point shown. A press
// reaches what is drawn at the point: on a window it brings that window and its application to
// the front first, on a dock icon it activates that application, a window's close, minimize and
// full-screen buttons do what they show, and the menu bar, the dock and the desktop take their
// own clicks. Over a full-screen window the bars hide until the pointer reaches their edge.
//
// The display is fitted into the view through the program's one screen mapping, which the view
// keeps pointed at itself, so the panels (switcher, clipboard picker) appear over the picture
// where the display has them.
class DesktopScreenView final : public QWidget {
  Q_OBJECT

 public:
  DesktopScreenView(SimDesktop& desktop, ScreenMapping& mapping, KeyboardRoster& keyboards,
                    QWidget* parent = nullptr);
  ~DesktopScreenView() override;

  void setScene(DesktopScene scene);
  const DesktopScene& scene() const { return scene_; }

  // The program's status item at the right of the menu bar, opening `menu` and showing its icon,
  // else its title, as they change; null removes it. The caller keeps the menu.
  void setStatusMenu(QMenu* menu);
  QToolButton* statusItem() const { return statusItem_; }

  // Points the screen mapping at where the view is on the real screen (after a move or resize).
  void updateMapping();
  // A point of the view in the world's top-left coordinates; none outside the display.
  std::optional<Point> worldPoint(QPointF local) const;
  // Where a world point (top-left coordinates) shows in the view.
  QPointF localPoint(Point world) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Draws the wallpaper from its cached image, remade when the size or appearance changed.
  void paintWallpaper(QPainter& painter, const DesktopLook& look);
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // World points (top-left) to the view's pixels.
  QTransform worldToLocal() const;
  void placeStatusItem();
  void showStatusFace();
  void letGoOfEverything();
  void bringToFront(const SceneWindow& window);
  // Does what a window's close, minimize or full-screen button shows.
  void pressWindowButton(const SceneWindow& window, WindowButton button);
  // Reveals or hides the bars a full-screen window hides as the pointer moves (none: it left).
  void followPointer(std::optional<Point> pointer);
  SystemBars barsShown(const DesktopScene& scene, SystemBars before) const;
  void showBars();

  SimDesktop& desktop_;
  ScreenMapping& mapping_;
  KeyboardRoster& keyboards_;
  DesktopScene scene_;
  std::optional<Point> pointer_;  // over the display, in world points
  SimApplicationIcons icons_;
  // The wallpaper as last drawn, in device pixels: it changes only with the size and appearance,
  // and filling the whole display with its gradient on every repaint is most of a repaint's cost.
  QImage wallpaper_;
  bool wallpaperDark_ = false;
  QToolButton* statusItem_ = nullptr;
  QPointer<QMenu> statusMenu_;
  QMetaObject::Connection statusFace_;
  QMetaObject::Connection statusMenuClosed_;
  // The window button the left button went down on, which acts if the button comes up over it.
  std::optional<SceneHit> pressedWindowButton_;
  // The wheel and trackpad as the simulated mouse and trackpad, with a notch's parts kept.
  QtDeviceScroll deviceScroll_;
};

}  // namespace tarnwick
