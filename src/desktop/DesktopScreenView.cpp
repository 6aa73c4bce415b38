#include "desktop/DesktopScreenView.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "desktop/DesktopPainter.h"
#include "desktop/KeyboardRoster.h"
#include "desktop/QtKeyTranslation.h"
#include "platform/Workspace.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {

namespace {


// The simulated mouse's button for a Qt button: 0 left, 1 right, 2 middle, 3 and 4 the sides.
std::optional<std::int64_t> simulatedButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::BackButton: return 3;
    case Qt::ForwardButton: return 4;
    default: return std::nullopt;
  }
}

bool isDark(const QWidget& widget) {
  return widget.palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace

DesktopScreenView::DesktopScreenView(SimDesktop& desktop, ScreenMapping& mapping,
                                     KeyboardRoster& keyboards, QWidget* parent)
    : QWidget(parent), desktop_(desktop), mapping_(mapping), keyboards_(keyboards) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(QStringLiteral("Simulated display"));
  setAccessibleDescription(
      QStringLiteral("Keys typed here go to the front application of the simulated Mac."));
  setMinimumSize(320, 220);
}

DesktopScreenView::~DesktopScreenView() = default;

void DesktopScreenView::setScene(DesktopScene scene) {
  const bool resized = scene.display.size.width != scene_.display.size.width ||
                       scene.display.size.height != scene_.display.size.height ||
                       scene.menuBarHeight != scene_.menuBarHeight;
  // A bar the pointer revealed stays while the pointer is over it, whatever changed meanwhile.
  scene.bars = barsShown(scene, scene_.bars);
  // The world tells of every change, most of which this picture does not show; a repaint of the
  // whole display costs tens of milliseconds, which a panel opening over it would wait for.
  if (scene == scene_) return;
  scene_ = std::move(scene);
  if (resized) {
    updateMapping();
    placeStatusItem();
  }
  showBars();
  update();
}

SystemBars DesktopScreenView::barsShown(const DesktopScene& scene, SystemBars before) const {
  SystemBars bars = revealBars(scene, pointer_, before);
  // The menu bar stays while the status item's menu is open, as it does for any of its menus.
  if (statusMenu_ && statusMenu_->isVisible()) bars.menuBar = before.menuBar;
  return bars;
}

void DesktopScreenView::followPointer(std::optional<Point> pointer) {
  pointer_ = pointer;
  const SystemBars bars = barsShown(scene_, scene_.bars);
  if (bars == scene_.bars) return;
  scene_.bars = bars;
  showBars();
  update();
}

void DesktopScreenView::showBars() {
  // The status item is part of the menu bar: it hides with it.
  if (statusItem_) statusItem_->setVisible(scene_.bars.menuBar);
}

QSize DesktopScreenView::sizeHint() const {
  return QSize(static_cast<int>(scene_.display.size.width),
               static_cast<int>(scene_.display.size.height));
}

void DesktopScreenView::setStatusMenu(QMenu* menu) {
  QObject::disconnect(statusFace_);
  QObject::disconnect(statusMenuClosed_);
  statusMenu_ = menu;
  if (!menu) {
    delete statusItem_;
    statusItem_ = nullptr;
    return;
  }
  if (!statusItem_) {
    statusItem_ = new QToolButton(this);
    statusItem_->setAutoRaise(true);
    statusItem_->setFocusPolicy(Qt::NoFocus);
    // A status item is a plain item of the menu bar, without a menu button's arrow: it opens
    // its menu below itself when clicked.
    connect(statusItem_, &QToolButton::clicked, this, [this] {
      if (statusMenu_)
        statusMenu_->popup(statusItem_->mapToGlobal(QPoint(0, statusItem_->height())));
    });
  }
  // The item follows the menu's title and icon (the program's paused state, its status).
  statusFace_ = connect(menu->menuAction(), &QAction::changed, this, [this] { showStatusFace(); });
  // Once the menu has closed, the bars follow the pointer again from where it is now.
  statusMenuClosed_ = connect(
      menu, &QMenu::aboutToHide, this,
      [this] { followPointer(worldPoint(mapFromGlobal(QCursor::pos()))); }, Qt::QueuedConnection);
  showStatusFace();
  showBars();
}

void DesktopScreenView::showStatusFace() {
  if (!statusMenu_ || !statusItem_) return;
  // The menu's icon when it has one, else its title.
  const QString name = statusMenu_->title().isEmpty() ? QStringLiteral("Tarnwick")
                                                      : statusMenu_->title();
  const QIcon icon = statusMenu_->icon();
  statusItem_->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  statusItem_->setIcon(icon);
  statusItem_->setText(name);
  statusItem_->setAccessibleName(name);
  statusItem_->setToolTip(name);
  placeStatusItem();
}

void DesktopScreenView::placeStatusItem() {
  if (!statusItem_) return;
  const QTransform map = worldToLocal();
  const QRectF bar = map.mapRect(QRectF(scene_.display.origin.x, scene_.display.origin.y,
                                        scene_.display.size.width, scene_.menuBarHeight));
  const int height = std::max(16, static_cast<int>(bar.height()) - 4);
  const int width = std::max(height + 8, statusItem_->sizeHint().width());
  statusItem_->setIconSize(QSize(height - 6, height - 6));
  statusItem_->setGeometry(static_cast<int>(bar.right()) - width - static_cast<int>(12 * map.m11()),
                           static_cast<int>(bar.top()) + 2, width, height);
}

void DesktopScreenView::updateMapping() {
  if (!scene_.display.isEmpty()) {
    // The main display in the screen list's bottom-left coordinates starts at the origin.
    mapping_.setSimulatedMain(Rect{{0, 0}, scene_.display.size});
  }
  mapping_.setReal(QRect(mapToGlobal(QPoint(0, 0)), size()));
  placeStatusItem();
  update();
}

QTransform DesktopScreenView::worldToLocal() const {
  const Rect main = mapping_.simulatedMain();
  const QPointF corner = mapping_.toReal({main.minX(), main.maxY()}) -
                         QPointF(mapToGlobal(QPoint(0, 0)));
  const double scale = mapping_.scale();
  return QTransform(scale, 0, 0, scale, corner.x(), corner.y());
}

std::optional<Point> DesktopScreenView::worldPoint(QPointF local) const {
  const Point bottomLeft = mapping_.toSimulated(local + QPointF(mapToGlobal(QPoint(0, 0))));
  const Point world{bottomLeft.x, mapping_.simulatedMain().maxY() - bottomLeft.y};
  if (!scene_.display.contains(world)) return std::nullopt;
  return world;
}

QPointF DesktopScreenView::localPoint(Point world) const {
  return worldToLocal().map(QPointF(world.x, world.y));
}

void DesktopScreenView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(20, 20, 22));  // around the display, where the window is wider
  if (scene_.display.isEmpty()) return;
  painter.setTransform(worldToLocal());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(QRectF(0, 0, scene_.display.size.width, scene_.display.size.height));
  const DesktopLook look{isDark(*this)};
  paintWallpaper(painter, look);
  static const std::vector<ReceivedLine> kNothing;
  for (const SceneWindow& window : scene_.windows) {
    const auto received = scene_.received.find(window.pid);
    DesktopPainter::paintWindow(painter, window, titleBarFrame(scene_, window),
                                received == scene_.received.end() ? kNothing : received->second,
                                look);
  }
  if (scene_.bars.dock) {
    DesktopPainter::paintDock(painter, scene_, look, [this](const SceneDockItem& item) {
      return icons_.icon(RunningApplication{
          .pid = item.pid, .bundleIdentifier = item.bundle, .localizedName = item.name});
    });
  }
  if (scene_.bars.menuBar) DesktopPainter::paintMenuBar(painter, scene_, look);
}

void DesktopScreenView::paintWallpaper(QPainter& painter, const DesktopLook& look) {
  const QTransform toLocal = painter.transform();
  const QRect place = toLocal.mapRect(QRectF(0, 0, scene_.display.size.width,
                                             scene_.display.size.height))
                          .toAlignedRect();
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(place.size()) * ratio).toSize();
  if (wallpaper_.size() != pixels || wallpaperDark_ != look.dark) {
    wallpaper_ = QImage(pixels, QImage::Format_RGB32);
    wallpaper_.setDevicePixelRatio(ratio);
    QPainter canvas(&wallpaper_);
    canvas.setTransform(toLocal * QTransform::fromTranslate(-place.left(), -place.top()));
    DesktopPainter::paintWallpaper(canvas, scene_.display, look);
    wallpaperDark_ = look.dark;
  }
  painter.save();
  painter.resetTransform();
  painter.drawImage(place.topLeft(), wallpaper_);
  painter.restore();
}

void DesktopScreenView::resizeEvent(QResizeEvent*) { updateMapping(); }
void DesktopScreenView::moveEvent(QMoveEvent*) { updateMapping(); }
void DesktopScreenView::showEvent(QShowEvent*) { updateMapping(); }

bool DesktopScreenView::event(QEvent* event) {
  // Every key is the simulated keyboard's: no shortcut of this machine's takes one first.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

// Tab and Shift+Tab are keys to send, not a move of the focus.
bool DesktopScreenView::focusNextPrevChild(bool) { return false; }

void DesktopScreenView::keyPressEvent(QKeyEvent* event) {
  const auto key = macKeyCode(*event);
  const auto keyboard = keyboards_.typingKeyboard();
  if (!key || !keyboard) return;
  if (event->isAutoRepeat()) {
    desktop_.input().repeatKey(*keyboard, *key);
  } else {
    desktop_.input().pressKey(*keyboard, *key);
  }
}

void DesktopScreenView::keyReleaseEvent(QKeyEvent* event) {
  // An auto-repeat comes as a release and a press; the press alone stands for it.
  if (event->isAutoRepeat()) return;
  const auto key = macKeyCode(*event);
  const auto keyboard = keyboards_.typingKeyboard();
  if (key && keyboard) desktop_.input().releaseKey(*keyboard, *key);
}

void DesktopScreenView::focusOutEvent(QFocusEvent* event) {
  // A panel that takes no keys (the switcher's) is no new owner of the keyboard, whatever the
  // platform says: holding Option while the switcher shows must go on.
  const QWidget* active = QApplication::activeWindow();
  const bool keysStayHere = active && active->windowHandle() &&
                            active->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
  // Otherwise the releases of what is held now would go elsewhere: let go here, so nothing
  // stays down.
  if (!keysStayHere) letGoOfEverything();
  QWidget::focusOutEvent(event);
}

void DesktopScreenView::letGoOfEverything() {
  if (const auto keyboard = keyboards_.typingKeyboard()) desktop_.input().releaseAllKeys(*keyboard);
  for (std::int64_t button : desktop_.input().buttonsHeld()) desktop_.input().releaseButton(button);
}

void DesktopScreenView::mouseMoveEvent(QMouseEvent* event) {
  const auto point = worldPoint(event->position());
  followPointer(point);
  if (point) desktop_.input().moveTo(*point);
}

void DesktopScreenView::leaveEvent(QEvent* event) {
  followPointer(std::nullopt);
  QWidget::leaveEvent(event);
}

void DesktopScreenView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const auto point = worldPoint(event->position());
  const auto button = simulatedButton(event->button());
  if (!point || !button) return;
  followPointer(point);
  // The click reaches what is drawn at the point: a window, which comes to the front with its
  // application first, or the system's own surfaces (the bars, the desktop, a window's
  // buttons), which no application gets.
  const SceneHit hit = hitAt(scene_, *point);
  SimPressTarget target = SimPressTarget::system;
  switch (hit.kind) {
    case SceneHit::Kind::window:
      bringToFront(*hit.window);
      target = SimPressTarget::frontApplication;
      break;
    case SceneHit::Kind::windowButton:
      // It acts when the button comes up over it, as a button does.
      if (*button == 0) pressedWindowButton_ = hit;
      break;
    case SceneHit::Kind::dockIcon: desktop_.clickDockIcon(hit.dockItem->pid); break;
    case SceneHit::Kind::menuBar:
    case SceneHit::Kind::dock:
    case SceneHit::Kind::desktop: break;
  }
  desktop_.input().moveTo(*point);
  desktop_.input().pressButton(*button, target);
}

void DesktopScreenView::mouseReleaseEvent(QMouseEvent* event) {
  const auto button = simulatedButton(event->button());
  if (!button) return;
  // A button pressed over the display comes up even when the pointer left it meanwhile.
  const auto point = worldPoint(event->position());
  if (point) desktop_.input().moveTo(*point);
  desktop_.input().releaseButton(*button);
  if (*button != 0 || !pressedWindowButton_) return;
  const SceneHit pressed = *std::exchange(pressedWindowButton_, std::nullopt);
  const SceneHit released = point ? hitAt(scene_, *point) : SceneHit{};
  if (released.kind == SceneHit::Kind::windowButton && released.button == pressed.button &&
      released.window->number == pressed.window->number) {
    pressWindowButton(*released.window, *released.button);
  }
}

void DesktopScreenView::pressWindowButton(const SceneWindow& window, WindowButton button) {
  if (!buttonEnabled(window, button)) return;
  switch (button) {
    case WindowButton::close: desktop_.closeWindow(window.pid, window.number); break;
    case WindowButton::minimize: desktop_.minimizeWindow(window.pid, window.number); break;
    case WindowButton::fullScreen:
      desktop_.setFullScreen(window.pid, window.number, !window.fullScreen);
      break;
  }
}

void DesktopScreenView::wheelEvent(QWheelEvent* event) {
  const auto point = worldPoint(event->position());
  if (!point) return;
  // The device's own direction: the simulated system applies natural scrolling itself.
  const auto scroll = deviceScroll_.take(*event);
  if (!scroll) return;
  desktop_.input().moveTo(*point);
  desktop_.input().scroll(*scroll);
}

void DesktopScreenView::bringToFront(const SceneWindow& window) {
  // Only that window comes forward, however its application's other windows lie.
  desktop_.clickWindow(window.pid, window.number);
}

}  // namespace tarnwick
