#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "models/switcher/SwitchWindowState.h"
#include "models/switcher/SwitcherLayout.h"
#include "models/switcher/SwitcherOptions.h"
#include "platform/Bitmap.h"
#include "platform/Uuid.h"
#include "platform/runtime/Subscription.h"
#include "services/switcher/SwitchWindow.h"

namespace tarnwick {

// The latest thumbnail of each listed window, by window-server number.
using WindowImages = std::unordered_map<std::uint32_t, SharedBitmap>;

// Where the overlay's cards find their thumbnails (the switcher's WindowPreviews). Thumbnails
// arrive between presentations: the view redraws its cards when told, without a new overlay.
// Main thread only.
class WindowThumbnails {
 public:
  virtual ~WindowThumbnails() = default;
  virtual const WindowImages& images() const = 0;
  // Runs after every change of images(), while the subscription lasts.
  virtual Subscription onImagesChanged(std::function<void()> handler) = 0;
};

// Everything the switcher's overlay shows, built anew from the open session on every
// presentation and handed to the panel, which replaces what it showed with it. The view keeps
// no state of its own beyond hovering; every user action leaves through one of the callbacks,
// whose effects are the switcher's. Callbacks are safe to call at any time on the main thread:
// once the switcher has moved on to another session or closed, they do nothing.
struct SwitcherOverlay {
  std::vector<SwitchWindow> items{};  // the windows shown, in display order
  std::int64_t totalCount = 0;        // windows before the search; for the search bar's count
  std::int64_t selection = 0;         // a position in `items`; outside it: nothing selected
  SwitcherLayout layout{};            // computed for exactly these items
  SwitcherStyle style = SwitcherStyle::thumbnails;
  std::string query{};      // the typed search; empty when not searching
  bool showActions = true;  // cards offer minimize, full screen and close
  // The thumbnails (thumbnails style); never null while the panel shows this overlay.
  WindowThumbnails* previews = nullptr;

  // The pointer moved over a card (every hover update inside it, not when it leaves).
  std::function<void(const Uuid& window)> highlight{};
  // A card was clicked.
  std::function<void(const Uuid& window)> choose{};
  // An action button or context-menu item of a card was used.
  std::function<void(const Uuid& window, SwitchWindowAction action)> performAction{};
  // The Screen Recording banner's button.
  std::function<void()> allowPreviews{};
  // The search bar's clear button.
  std::function<void()> clearQuery{};
};

}  // namespace tarnwick
