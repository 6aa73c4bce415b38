#include "views/switcher/SwitcherPanelWindow.h"

#include <QBackingStore>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <optional>

#include "platform/qt/ScreenMapping.h"
#include "views/switcher/SwitcherOverlayModel.h"
#include "views/switcher/ThumbnailScaler.h"

namespace tarnwick {

namespace {

const QString kSwitcherPanelWindowTitle = QStringLiteral("Tarnwick Window Switcher");

// Hands the pointer's moves over the panel's window to the world, before any card hears of them:
// a card's hover asks the world whether the pointer moved. Only a real move counts, never the
// pointer resting where it was when the panel appeared under it.
class PanelPointerMoves final : public QObject {
 public:
  PanelPointerMoves(const ScreenMapping& mapping, PointerFeed feed)
      : mapping_(mapping), feed_(std::move(feed)) {}

  // The panel appeared: the pointer rests here until it moves.
  void rest() { last_ = QCursor::pos(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
      if (!last_ || *last_ != global) {
        last_ = global;
        const Point bottomLeft = mapping_.toSimulated(global);
        feed_({bottomLeft.x, mapping_.simulatedMain().maxY() - bottomLeft.y});
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const ScreenMapping& mapping_;
  PointerFeed feed_;
  std::optional<QPointF> last_;
};

}  // namespace

SwitcherPanelWindow::SwitcherPanelWindow(const ScreenMapping& mapping, Scheduler* scheduler,
                                         ApplicationIcon icon, PointerFeed pointerFeed,
                                         PanelSurface surface)
    : mapping_(mapping),
      icon_(std::move(icon)),
      scaler_(scheduler ? std::make_unique<ThumbnailScaler>(*scheduler) : nullptr),
      window_(std::make_unique<QWidget>()),
      surface_(surface) {
  // A panel above everything that never becomes the key window: the front application keeps the
  // keyboard, and the switcher hears its keys through the event tap. It stands at the pop-up
  // menus' level, outside the window manager's care as a menu is: shown, it is on screen at once,
  // not after the window manager has framed it.
  window_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint);
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  preparePanelWindow(*window_, surface_);
  window_->setFocusPolicy(Qt::NoFocus);
  window_->setWindowTitle(kSwitcherPanelWindowTitle);
  window_->setMouseTracking(true);
  // The window is made now, not on the first opening; its mouse events pass the pointer watch
  // before they reach a card.
  window_->winId();
  if (pointerFeed && window_->windowHandle()) {
    pointerMoves_ = std::make_unique<PanelPointerMoves>(mapping_, std::move(pointerFeed));
    window_->windowHandle()->installEventFilter(pointerMoves_.get());
  }
}

SwitcherPanelWindow::~SwitcherPanelWindow() {
  // The content goes with the window, the pointer watch after it.
  window_.reset();
  pointerMoves_.reset();
}

void SwitcherPanelWindow::place(SwitcherOverlay overlay, const Rect& frame) {
  frame_ = frame;
  if (!content_) {
    content_ = new SwitcherOverlayView(scaler_.get(), window_.get());
    if (icon_) content_->setApplicationIcon(icon_);
    // Nothing shows through a window cut to its plate: the plate is drawn opaque.
    if (surface_.masked) content_->setReduceTransparency(true);
  }
  const double radius = plateCornerRadius(overlay.style, overlay.layout);
  content_->setOverlay(std::move(overlay));
  content_->move(0, 0);
  content_->show();
  // The plate at its own size in points, centred where its place on the display shows.
  window_->setGeometry(mapping_.centredOn({frame.midX(), frame.midY()}, content_->size()));
  shapePanelWindow(*window_, surface_, radius);
}

void SwitcherPanelWindow::present(SwitcherOverlay overlay, const Rect& frame) {
  place(std::move(overlay), frame);
  if (!window_->isVisible()) {
    if (pointerMoves_) static_cast<PanelPointerMoves*>(pointerMoves_.get())->rest();
    window_->show();
  }
  window_->raise();
}

void SwitcherPanelWindow::prepare(SwitcherOverlay overlay, const Rect& frame) {
  if (window_->isVisible()) return;
  // Content readied for an opening that never showed (a quick switch) is not kept: each opening
  // starts with a new view, as after a close.
  releaseContent();
  place(std::move(overlay), frame);
  const QSize size = window_->size();
  prepareWindow(size);
  // Drawn once into the window's picture while it does not show: the cards lay out their titles
  // and badges and ask for their sharp thumbnails now, so the paint after showing only draws.
  QBackingStore* store = window_->backingStore();
  if (!store || store->size() != size) return;
  const QRect whole(QPoint(), size);
  store->beginPaint(whole);
  {
    QPainter painter(store->paintDevice());
    content_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  store->endPaint();
  if (handedOver_ != size) {
    // On X11 the window server reads the picture from memory it shares with the program, and its
    // first read of each page costs it a page fault: about 10 ms for a 37-window panel here, which
    // the first showing would wait for. A scroll by nothing copies the picture into the server's
    // own copy of the window (kept for scrolling, never shown), so the server reads it all now,
    // while the delay runs; elsewhere it changes nothing.
    store->scroll(QRegion(whole), 0, 0);
    handedOver_ = size;
  }
}

void SwitcherPanelWindow::prepareWindow(QSize size) {
  window_->winId();  // made now, not at the first showing
  QBackingStore* store = window_->backingStore();
  if (!store || size.isEmpty() || store->size() == size) return;
  store->resize(size);
  const QRect whole(QPoint(), size);
  store->beginPaint(whole);
  {
    // Touched once now: fresh memory costs a page fault per page at its first use.
    QPainter painter(store->paintDevice());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(whole, Qt::transparent);
  }
  store->endPaint();
}

void SwitcherPanelWindow::close() {
  window_->hide();
  releaseContent();
}

void SwitcherPanelWindow::releaseContent() {
  if (!content_) return;
  content_->hide();
  content_->deleteLater();
  content_ = nullptr;
}

bool SwitcherPanelWindow::isVisible() const { return window_->isVisible(); }

bool SwitcherPanelWindow::contains(Point point) const {
  if (!isVisible()) return false;
  if (frame_.contains(point)) return true;
  // The panel and its popups are real windows, drawn at their own size wherever the mapping scales
  // the display: compare where the click lands on the real screen.
  const QPoint real = mapping_.toReal(point).toPoint();
  if (window_->geometry().contains(real)) return true;
  if (!content_) return false;
  for (const QMenu* menu : content_->openMenus()) {
    if (menu->geometry().contains(real)) return true;
  }
  return false;
}

}  // namespace tarnwick
