#include "views/switcher/QtSwitcherPanels.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "platform/qt/ScreenMapping.h"
#include "views/switcher/SelectedWindowPanelWindow.h"
#include "views/switcher/SwitcherPanelWindow.h"

namespace tarnwick {

QtSwitcherPanels::QtSwitcherPanels(const ScreenMapping& mapping, Scheduler& scheduler,
                                   ApplicationIcon icon, PointerFeed pointerFeed)
    : mapping_(mapping),
      scheduler_(scheduler),
      icon_(std::move(icon)),
      pointerFeed_(std::move(pointerFeed)) {}

namespace {

// No thumbnails: the warm-up's cards show their icons.
class NoThumbnails final : public WindowThumbnails {
 public:
  const WindowImages& images() const override { return images_; }
  Subscription onImagesChanged(std::function<void()>) override { return {}; }

 private:
  WindowImages images_;
};

// A window of every badge, in an overlay of one card of `style`.
SwitcherOverlay warmUpOverlay(SwitcherStyle style, WindowThumbnails& thumbnails) {
  SwitchWindow window;
  window.id = Uuid{1, 1};
  window.app = {.pid = 1, .localizedName = "Application"};
  window.windowTitle = "Window — Résumé";
  window.minimized = true;
  window.spaceNumbers = {2};
  SwitcherOverlay overlay;
  overlay.items = {window};
  overlay.totalCount = 1;
  overlay.layout = SwitcherLayout(style, 1, Size{1440, 900}, false, true, {Size{800, 600}}, false);
  overlay.style = style;
  overlay.previews = &thumbnails;
  return overlay;
}

}  // namespace

std::unique_ptr<SwitcherPanel> QtSwitcherPanels::makeSwitcherPanel() {
  if (prepared_) return std::move(prepared_);
  return std::make_unique<SwitcherPanelWindow>(mapping_, &scheduler_, icon_, pointerFeed_);
}

void QtSwitcherPanels::prepareSwitcherPanel(SwitcherOverlay overlay, const Rect& frame) {
  if (prepared_) prepared_->prepare(std::move(overlay), frame);
}

void QtSwitcherPanels::prepare(const std::vector<RunningApplication>& applications) {
  // The icon function keeps what it draws.
  if (icon_) {
    for (const RunningApplication& application : applications) icon_(application);
  }
  if (!prepared_) {
    auto panel = std::make_unique<SwitcherPanelWindow>(mapping_, &scheduler_, icon_, pointerFeed_);
    // Making the window's picture cost the first opening 7 to 9 ms, most of it the page faults of
    // its fresh memory. Half the display's picture serves the panels that fill a quarter to half
    // of the display, as a switcher with a dozen windows does.
    panel->prepareWindow(QSize(mapping_.real().width(), mapping_.real().height() / 2));
    prepared_ = std::move(panel);
  }
  NoThumbnails thumbnails;
  for (SwitcherStyle style :
       {SwitcherStyle::thumbnails, SwitcherStyle::icons, SwitcherStyle::list}) {
    SwitcherOverlayView view;
    view.setOverlay(warmUpOverlay(style, thumbnails));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
  }
}

std::unique_ptr<SelectedWindowPanel> QtSwitcherPanels::makeSelectedWindowPanel() {
  return std::make_unique<SelectedWindowPanelWindow>(mapping_);
}

double QtSwitcherPanels::displayScale() const { return mapping_.scale(); }

double QtSwitcherPanels::displayPixelDensity() const {
  const QScreen* screen = QGuiApplication::screenAt(mapping_.real().center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return mapping_.scale() * (screen ? screen->devicePixelRatio() : 1);
}

}  // namespace tarnwick
