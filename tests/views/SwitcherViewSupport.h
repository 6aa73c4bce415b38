#pragma once

// Switcher overlays for the view tests: sample windows of a few applications, their thumbnails
// drawn by the desktop's painter of simulated windows, and the overlay value a session would hand
// the panel.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/QtSimWindowPainter.h"
#include "models/switcher/SwitcherSearch.h"
#include "platform/runtime/HandlerList.h"
#include "platform/sim/SimScreenCapture.h"
#include "services/switcher/SwitcherOverlay.h"

namespace tarnwick::viewtest {

// Thumbnails the test sets by hand, telling the overlay of each change.
class FakeThumbnails final : public WindowThumbnails {
 public:
  const WindowImages& images() const override { return images_; }
  Subscription onImagesChanged(std::function<void()> handler) override {
    return handlers_.add(std::move(handler));
  }
  void set(WindowImages images) {
    images_ = std::move(images);
    handlers_.notify();
  }

 private:
  WindowImages images_;
  HandlerList<> handlers_;
};

inline const std::vector<const char*>& sampleApps() {
  static const std::vector<const char*> apps = {"Safari", "Mail",     "Notes", "Terminal",
                                                "Xcode",  "Calendar", "Music", "Finder"};
  return apps;
}

inline const char* const kSampleTitles[] = {
    "Quarterly planning — Q3 roadmap",
    "Inbox (24 unread)",
    "Shopping list",
    "tarnwick — zsh — 120×40",
    "WindowSwitcher.cpp",
    "Week 42",
    "Recently Added",
    "Downloads",
    "Release notes for version 2.4 with a title long enough to be cut in the middle",
    "Résumé & cover letter <draft>",
    "Design review",
    "Untitled",
};

// Window `i` of the samples: numbered 100 + i, of application i % 8, with a few badges among them,
// sized like real windows of various shapes.
inline SwitchWindow sampleWindow(int i) {
  const char* app = sampleApps()[static_cast<std::size_t>(i) % sampleApps().size()];
  SwitchWindow window;
  window.id = Uuid{0x1000, static_cast<std::uint64_t>(i) + 1};
  window.element = AXElement(500 + i % 8, static_cast<std::uint64_t>(i) + 1);
  window.app = {.pid = 500 + i % 8, .bundleIdentifier = std::string("com.example.") + app, .localizedName = app};
  window.windowTitle = kSampleTitles[static_cast<std::size_t>(i) % std::size(kSampleTitles)];
  if (i >= static_cast<int>(std::size(kSampleTitles))) window.windowTitle += " " + std::to_string(i);
  const double widths[] = {1280, 900, 640, 1100, 1512, 800};
  const double heights[] = {800, 700, 520, 680, 944, 900};
  window.frame = Rect{{40.0 + i % 5 * 30, 60.0 + i % 4 * 20}, {widths[i % 6], heights[i % 6]}};
  window.surface = WindowSurface{.id = static_cast<std::uint32_t>(100 + i), .pid = 500 + i % 8, .rect = *window.frame, .onScreen = true};
  window.canToggleFullScreen = i % 3 != 2;
  window.focused = i == 0;
  if (i % 7 == 3) window.minimized = true;
  if (i % 11 == 5) window.spaceNumbers = {2};
  if (i % 13 == 6) window.hidden = true;
  return window;
}

inline std::vector<SwitchWindow> sampleWindows(int count) {
  std::vector<SwitchWindow> windows;
  for (int i = 0; i < count; ++i) windows.push_back(sampleWindow(i));
  return windows;
}

// The colour of a sample window's application, as the simulated world gives it.
inline std::uint32_t sampleColour(const SwitchWindow& window) {
  return SimScreenCapture::colourFor(window.app.bundleIdentifier.value_or(""));
}

// Thumbnails of the windows as the previews capture them for a tile: at twice its size, at most
// 640 by 420, fitted to each window's proportions.
inline WindowImages sampleThumbnails(const std::vector<SwitchWindow>& windows, Size tile) {
  const QtSimWindowPainter painter;
  WindowImages images;
  const double width = std::min(std::ceil(2 * tile.width), 640.0);
  const double height = std::min(std::ceil(2 * tile.height), 420.0);
  for (const SwitchWindow& window : windows) {
    const auto number = window.windowNumber();
    if (!number || !window.frame) continue;
    const double scale = std::min(width / window.frame->size.width, height / window.frame->size.height);
    const SimWindowLook look{.number = *number,
                             .title = window.windowTitle,
                             .application = window.app.localizedName.value_or(""),
                             .colour = sampleColour(window)};
    images[*number] = std::make_shared<const Bitmap>(
        painter.paint(look, std::max(1, static_cast<int>(std::lround(window.frame->size.width * scale))),
                      std::max(1, static_cast<int>(std::lround(window.frame->size.height * scale)))));
  }
  return images;
}

// The screen the sample overlays are laid out for: a laptop's visible frame.
inline constexpr Size kSampleScreen{1512, 944};

// What a session would hand the panel for `windows` and `query`: the matches, best first, and
// their layout.
inline SwitcherOverlay sampleOverlay(std::vector<SwitchWindow> windows, SwitcherStyle style = SwitcherStyle::thumbnails,
                                     std::string query = "", std::int64_t selection = 1, bool needsAccess = false,
                                     WindowThumbnails* previews = nullptr) {
  SwitcherOverlay overlay;
  overlay.totalCount = static_cast<std::int64_t>(windows.size());
  if (query.empty()) {
    overlay.items = std::move(windows);
  } else {
    std::vector<std::pair<std::int64_t, SwitchWindow>> scored;
    for (SwitchWindow& window : windows) {
      const std::string app = window.app.localizedName.value_or("Application");
      if (auto score = SwitcherSearch::score(query, window.windowTitle.empty() ? app : window.windowTitle, app)) {
        scored.emplace_back(*score, std::move(window));
      }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [score, window] : scored) overlay.items.push_back(std::move(window));
  }
  std::vector<std::optional<Size>> sizes;
  for (const SwitchWindow& window : overlay.items) sizes.push_back(window.frame ? std::optional(window.frame->size) : std::nullopt);
  overlay.layout = SwitcherLayout(style, static_cast<std::int64_t>(overlay.items.size()), kSampleScreen, !query.empty(),
                                  true, sizes, needsAccess);
  overlay.style = style;
  overlay.query = std::move(query);
  overlay.selection = overlay.items.empty() ? 0 : std::min<std::int64_t>(selection, static_cast<std::int64_t>(overlay.items.size()) - 1);
  overlay.previews = previews;
  return overlay;
}

}  // namespace tarnwick::viewtest
