#include "views/switcher/SwitcherPanelWindow.h"

#include <QMenu>

#include "platform/qt/ScreenMapping.h"

namespace tarnwick {

namespace {

const QString kTitle = QStringLiteral("Tarnwick Window Switcher");

}  // namespace

SwitcherPanelWindow::SwitcherPanelWindow(const ScreenMapping& mapping, Scheduler* scheduler, ApplicationIcon icon)
    : mapping_(mapping), scheduler_(scheduler), icon_(std::move(icon)), window_(std::make_unique<QWidget>()) {
  // A panel above everything that never becomes the key window: the front application keeps the
  // keyboard, and the switcher hears its keys through the event tap.
  window_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->setAttribute(Qt::WA_TranslucentBackground);
  window_->setFocusPolicy(Qt::NoFocus);
  window_->setWindowTitle(kTitle);
}

SwitcherPanelWindow::~SwitcherPanelWindow() {
  // The content goes with the window.
  window_.reset();
}

void SwitcherPanelWindow::present(SwitcherOverlay overlay, const Rect& frame) {
  frame_ = frame;
  if (!content_) {
    content_ = new SwitcherOverlayView(scheduler_, window_.get());
    if (icon_) content_->setApplicationIcon(icon_);
  }
  content_->setOverlay(std::move(overlay));
  content_->move(0, 0);
  content_->show();
  const QRect placed = mapping_.panelGeometry(frame);
  window_->setGeometry(QRect(placed.topLeft(), content_->size()));
  if (!window_->isVisible()) window_->show();
  window_->raise();
}

void SwitcherPanelWindow::close() {
  window_->hide();
  if (content_) {
    content_->hide();
    content_->deleteLater();
    content_ = nullptr;
  }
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
