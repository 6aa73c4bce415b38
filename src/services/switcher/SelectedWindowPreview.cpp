/*
 * Keeps one capture loop going for the selected window. Showing a window checks that it can be
 * captured, places it on a screen, displays a cached image if there is one and schedules the first
 * capture; each capture of a live window then schedules the next. Every loop has its own token and
 * its own copy of the window, so clearing or replacing the selection cancels the old loop without
 * touching the new one.
 */
#include "services/switcher/SelectedWindowPreview.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

// The running capture loop: what it shows and where, and its cancel token.
struct SelectedWindowPreview::Capture {
  std::shared_ptr<TaskToken> token = std::make_shared<TaskToken>();
  SwitchWindow window;
  Size pixels;
  Rect frame;
  bool live = false;
  const SwitcherPanel* switcherPanel = nullptr;
  WindowPreviews* previews = nullptr;
};

SelectedWindowPreview::SelectedWindowPreview(const Platform& platform)
    : scheduler_(platform.scheduler),
      permissions_(platform.permissions),
      screens_(platform.screens) {}

SelectedWindowPreview::~SelectedWindowPreview() {
  if (capture_) capture_->token->cancel();
}

Size SelectedWindowPreview::pixelSize(const Rect& frame, double scale) {
  // Scales both sides alike, so the shape is kept. 2560 x 1440 points at scale 2 would be 5120
  // wide; k drops to 4096 / 2560 = 1.6 and the result is 4096 x 2304. Both sides must be above
  // zero, which show checks first.
  const double k = std::min(scale, kLongestSide / std::max(frame.size.width, frame.size.height));
  return {frame.size.width * k, frame.size.height * k};
}

void SelectedWindowPreview::show(const SwitchWindow& window, const SwitcherPanel& switcherPanel,
                                 WindowPreviews& previews) {
  const std::optional<Rect> rect = window.surface ? std::optional<Rect>(window.surface->rect)
                                                  : window.frame;
  const auto number = window.windowNumber();
  if (!rect || window.sharesWindowSurface || !number ||
      !permissions_.preflightScreenCaptureAccess()) {
    return clear();
  }
  const std::vector<Screen> screens = screens_.screens();
  if (screens.empty()) return clear();
  const bool finite = std::isfinite(rect->origin.x) && std::isfinite(rect->origin.y) &&
                      std::isfinite(rect->size.width) && std::isfinite(rect->size.height);
  if (!finite || !(rect->size.width > 0) || !(rect->size.height > 0)) return clear();

  // Into the screens' bottom-left coordinates.
  const double top = screens.front().frame.maxY();
  // The vertical axis turns over at the first screen's top. With that top at 900, a window from y
  // 100 to 400 gets its bottom edge at 900 - 400 = 500.
  const Rect frame{{rect->minX(), top - rect->maxY()}, rect->size};
  auto area = [&frame](const Screen& screen) {
    const Rect overlap = screen.frame.intersection(frame);
    return overlap.size.width * overlap.size.height;
  };
  const Screen* chosen = &screens.front();
  for (const Screen& screen : screens) {
    // Strictly larger, so on a tie the earlier screen stays chosen.
    if (area(screen) > area(*chosen)) chosen = &screen;
  }
  if (area(*chosen) <= 0) return clear();  // on no screen

  const bool live = !window.hidden && !window.minimized &&
                    (!window.surface || window.surface->onScreen);
  const PreviewTarget target{*number, window.app.pid, window.windowTitle};
  // An unchanged selection keeps its running loop; restarting it on every call would put off the
  // first capture each time.
  if (selectedID_ == window.id && selectedTarget_ == target && selectedFrame_ == frame &&
      live_ == live)
    return;

  // Has to come before the assignments, since it resets selectedID_ as well as cancelling the old
  // loop.
  clear();
  selectedID_ = window.id;
  selectedFrame_ = frame;
  selectedTarget_ = target;
  live_ = live;
  if (SharedBitmap cached = previews.cachedImage(target)) display(cached, frame, switcherPanel);

  auto capture = std::make_shared<Capture>();
  capture->window = window;
  // The display's density, or what the preview shows of it where that is less.
  double density = chosen->scale;
  // A panel density of 1 on a display of scale 2 captures at 1; zero, or a value above the
  // display's, leaves the display's scale.
  if (const double shown = density_ ? density_() : 0; shown > 0 && shown < density) density = shown;
  capture->pixels = pixelSize(frame, density);
  capture->frame = frame;
  capture->live = live;
  capture->switcherPanel = &switcherPanel;
  capture->previews = &previews;
  capture_ = capture;
  scheduler_.main().postAfter(kFirstCaptureDelay,
                              lifetime_.guard([this, capture] { captureStep(capture); }));
}

void SelectedWindowPreview::captureStep(const std::shared_ptr<Capture>& capture) {
  if (capture->token->isCancelled() || !capture->switcherPanel->isVisible()) return;
  if (!permissions_.preflightScreenCaptureAccess()) return clear();
  capture->previews->selectedImage(
      capture->window, capture->pixels, lifetime_.guard([this, capture](SharedBitmap image) {
        // The selection moved on, or the switcher closed, while capturing.
        if (capture->token->isCancelled() || selectedID_ != capture->window.id) return;
        if (!capture->switcherPanel->isVisible()) return;
        if (image) {
          display(image, capture->frame, *capture->switcherPanel);
          // A window that is not live is captured once. A live one goes on to the next round even
          // when this capture gave no image.
          if (!capture->live) return;
        } else if (!capture->live) {
          selectedID_.reset();  // the next show starts over
          return;
        }
        scheduler_.main().postAfter(kRefreshInterval,
                                    lifetime_.guard([this, capture] { captureStep(capture); }));
      }),
      capture->token);
}

void SelectedWindowPreview::display(const SharedBitmap& image, const Rect& frame,
                                    const SwitcherPanel& switcherPanel) {
  if (!panel_ && makePanel_) panel_ = makePanel_();
  if (panel_) panel_->display(image, frame, switcherPanel);
}

void SelectedWindowPreview::clear() {
  if (capture_) capture_->token->cancel();
  capture_.reset();
  // Enough to make the next show start afresh, because its early return needs a matching ID; the
  // frame and target may stay behind.
  selectedID_.reset();
  if (panel_) panel_->clear();
}

}  // namespace tarnwick
