/*
 * Shows one picture in a borderless window laid over a given frame. Each display call hands the
 * picture to the view, maps the frame to real coordinates, places and shows the window, then
 * raises the switcher's window above it. The view keeps a copy scaled to the pixels it covers and
 * renews it when the picture or that size changes. Clearing hides the window and drops the
 * picture.
 */
#include "views/switcher/SelectedWindowPanelWindow.h"

#include <QPainter>
#include <cmath>

#include "platform/qt/ScreenMapping.h"
#include "views/switcher/BitmapImage.h"
#include "views/switcher/SwitcherPanelWindow.h"

namespace tarnwick {

namespace {

const QString kTitle = QStringLiteral("Tarnwick Selected Window Preview");

}  // namespace

FittedImageView::FittedImageView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

// The scaled copy must go with the old picture: paintEvent compares sizes only, and would keep
// showing the old one at an unchanged size.
void FittedImageView::setImage(const SharedBitmap& image) {
  if (image == bitmap_) return;
  bitmap_ = image;
  image_ = bitmapImage(image);
  scaled_ = QPixmap();
  update();
}

void FittedImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  // An 800 by 600 picture in a 400 by 400 view becomes 400 by 300, with 50 free above and below.
  QSizeF size = image_.size();
  size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
  const QRectF box((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
  const qreal density = devicePixelRatioF();
  // Device pixels, so at a density of 2 a box of 400 by 300 needs 800 by 600.
  const QSize pixels = (box.size() * density).toSize();
  if (pixels.isEmpty()) return;
  // Scaled once per picture and size with a good filter; repaints only copy it.
  if (scaled_.size() != pixels) {
    // The target already has the right proportions. Keeping them again could round to another
    // size, and the check above would then rescale on every repaint.
    scaled_ = QPixmap::fromImage(image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled_.setDevicePixelRatio(density);
  }
  QPainter(this).drawPixmap(box.topLeft(), scaled_);
}

// The view is a child of the window, which deletes it; window_ is declared first so that it exists
// when the view is made.
SelectedWindowPanelWindow::SelectedWindowPanelWindow(const ScreenMapping& mapping)
    : mapping_(mapping), window_(std::make_unique<QWidget>()), view_(new FittedImageView(window_.get())) {
  // Level with the switcher's panel, outside the window manager's care as that panel is.
  window_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                          Qt::BypassWindowManagerHint);
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->setAttribute(Qt::WA_TransparentForMouseEvents);
  window_->setAttribute(Qt::WA_TranslucentBackground);
  window_->setFocusPolicy(Qt::NoFocus);
  window_->setWindowTitle(kTitle);
}

SelectedWindowPanelWindow::~SelectedWindowPanelWindow() = default;

void SelectedWindowPanelWindow::display(const SharedBitmap& image, const Rect& frame,
                                        const SwitcherPanel& switcherPanel) {
  view_->setImage(image);
  // The window's own place, corner to corner: exactly over it, however the display is scaled.
  const QRectF real = mapping_.toRealRect(frame);
  // Each edge is rounded by itself, and QRect's bottom right corner is inclusive, hence the - 1.
  // Edges at 10.4 and 110.6 give 10 to 110, a width of 101.
  const QRect placed(
      QPoint(static_cast<int>(std::lround(real.left())), static_cast<int>(std::lround(real.top()))),
      QPoint(static_cast<int>(std::lround(real.right())) - 1,
             static_cast<int>(std::lround(real.bottom())) - 1));
  if (window_->geometry() != placed) window_->setGeometry(placed);
  view_->setGeometry(QRect(QPoint(0, 0), placed.size()));
  // Shown only after it is placed, so it does not appear at its former place first.
  if (!window_->isVisible()) window_->show();
  // Level with the switcher's panel and just below it.
  if (const auto* switcher = dynamic_cast<const SwitcherPanelWindow*>(&switcherPanel)) switcher->window().raise();
}

void SelectedWindowPanelWindow::clear() {
  window_->hide();
  view_->setImage(nullptr);
}

bool SelectedWindowPanelWindow::isVisible() const { return window_->isVisible(); }

}  // namespace tarnwick
