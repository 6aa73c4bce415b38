#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Subscription.h"
#include "services/switcher/SwitcherOverlay.h"

class QMenu;

namespace tarnwick {

class PlateButton;
class SwitcherSearchBar;
class ThumbnailScaler;
class WindowEntry;

// The icon of a running application, or a null image when it has none (the cards then show the
// generic window symbol).
using ApplicationIcon = std::function<QImage(const RunningApplication&)>;

// The switcher's plate: a rounded, translucent surface with the search bar while a query is
// typed, the window cards in rows (or a message when there are none), the selected window's
// caption and the Screen Recording banner. It shows one SwitcherOverlay at a time; a new one
// replaces it, keeping the card of every window still listed (and its hovering). Thumbnails that
// arrive between overlays go straight into the cards.
class SwitcherOverlayView : public QWidget {
 public:
  // Thumbnails are scaled by `scaler` when there is one (it outlives the view), else while
  // painting.
  explicit SwitcherOverlayView(ThumbnailScaler* scaler = nullptr, QWidget* parent = nullptr);
  ~SwitcherOverlayView() override;

  // Shows `overlay` and takes the size of its layout's panel.
  void setOverlay(SwitcherOverlay overlay);
  const SwitcherOverlay& overlay() const { return overlay_; }
  // The plate's size: the layout's panel.
  QSize sizeHint() const override { return size(); }

  // Draws the plate opaque, for a user who asked the system to reduce transparency.
  void setReduceTransparency(bool reduce);
  void setApplicationIcon(ApplicationIcon icon);

  // The cards shown, in the overlay's order.
  std::vector<WindowEntry*> cards() const;
  WindowEntry* card(const Uuid& window) const;
  SwitcherSearchBar* searchBar() const { return searchBar_; }
  PlateButton* allowButton() const { return allowButton_; }
  // The cards' open context menus: windows of the panel outside its frame.
  std::vector<QMenu*> openMenus() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WindowEntry* cardFor(const SwitchWindow& window);
  void updateThumbnails();
  void placeBanner(const Rect& banner);

  SwitcherOverlay overlay_;
  WindowThumbnails* watched_ = nullptr;
  Subscription thumbnailsChanged_;
  ApplicationIcon icon_;
  bool reduceTransparency_ = false;
  std::unordered_map<Uuid, WindowEntry*> cards_;
  std::vector<WindowEntry*> shown_;
  ThumbnailScaler* scaler_;
  SwitcherSearchBar* searchBar_;
  PlateButton* allowButton_;
  // Painted by the plate itself.
  std::optional<Rect> message_;
  std::optional<Rect> caption_;
  std::optional<Rect> banner_;
  QString messageText_;
  QString captionText_;
};

}  // namespace tarnwick
