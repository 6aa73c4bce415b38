#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Platform.h"
#include "platform/runtime/HandlerList.h"
#include "platform/runtime/Lifetime.h"
#include "services/switcher/SwitchWindow.h"
#include "services/switcher/SwitcherOverlay.h"
#include "services/switcher/WindowCatalog.h"

namespace tarnwick {

// The identity of one thumbnail: a window by its number, owner and title as listed.
struct PreviewTarget {
  std::uint32_t id = 0;
  std::int32_t pid = 0;
  std::string title{};

  friend bool operator==(const PreviewTarget&, const PreviewTarget&) = default;

  // A listed window's target; none when it cannot have a thumbnail (no number, or a window-server
  // window it shares with another listed window).
  static std::optional<PreviewTarget> of(const SwitchWindow& window);
};

struct PreviewTargetHash {
  std::size_t operator()(const PreviewTarget& t) const noexcept {
    return std::hash<std::string>()(t.title) ^ (std::size_t{t.id} * 0x9E3779B97F4A7C15ull) ^
           static_cast<std::size_t>(static_cast<std::uint32_t>(t.pid));
  }
};

// The last snapshots of windows the user focused or the switcher captured, oldest first, at most
// one per window number, so that a window that cannot be captured when the switcher opens (on
// another Space) still shows a picture.
struct RecentWindowPreviews {
  static constexpr std::size_t kLimit = 48;
  std::vector<std::pair<PreviewTarget, SharedBitmap>> entries;

  // The snapshot of exactly that target; none otherwise.
  SharedBitmap operator[](const PreviewTarget& target) const;
  // Replaces the window number's snapshot, moving it to the end; a window without a title keeps
  // none. The oldest goes when the list is full.
  void store(SharedBitmap image, const PreviewTarget& target);
};

// The switcher's thumbnails. While the overlay shows thumbnails it captures a small image of each
// listed window, then refreshes the visible ones about once a second, the selected one every
// time. While remembering is on it also keeps a snapshot of each window the user focuses (300 ms
// after the change) and of each thumbnail it captures. It serves the full-size preview of the
// selected window, and asks for the Screen Recording permission for whoever needs it. Without
// that permission it makes and keeps no images.
//
// Main thread only. Captures run in the background and come back through the object's Lifetime:
// work that finds the object gone, or its task cancelled, does nothing.
class WindowPreviews final : public WindowThumbnails {
 public:
  static constexpr const char* kPrivacyPaneURL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
  static constexpr Duration kRefreshInterval = std::chrono::seconds(1);
  static constexpr Duration kContentLifetime = std::chrono::seconds(3);
  static constexpr Duration kFocusSettleDelay = std::chrono::milliseconds(300);
  static constexpr Size kMaximumCapture{640, 420};

  explicit WindowPreviews(const Platform& platform);
  ~WindowPreviews() override;
  WindowPreviews(const WindowPreviews&) = delete;
  WindowPreviews& operator=(const WindowPreviews&) = delete;

  // The windows of the overlay, in display order, at their tile size (points), with the selected
  // window's number: starts capturing, or lets a running refresh go on with the new selection.
  void show(const std::vector<SwitchWindow>& windows, Size tile,
            std::optional<std::uint32_t> selectedID);
  // Stops capturing and forgets the thumbnails; the remembered snapshots stay.
  void clear();
  // The application whose focused window was just recorded: its snapshot is taken 300 ms later,
  // if it is still in front and remembering is on.
  void focusChanged(std::int32_t pid);

  bool remembersWindows() const { return remembersWindows_; }
  // A change forgets the snapshots; turning it on snapshots the front application's window.
  void setRemembersWindows(bool remembers);

  // WindowThumbnails: the latest thumbnail by window number.
  const WindowImages& images() const override { return images_; }
  Subscription onImagesChanged(std::function<void()> handler) override;

  // The image held for a target at once: its thumbnail, else its remembered snapshot.
  SharedBitmap cachedImage(const PreviewTarget& target) const;
  // A fresh capture of the window at that pixel size, or the image held for it, or none; a
  // window off screen is captured only when the image held is smaller than asked. `done`
  // runs on the main thread, later unless the answer is known at once, and never once the
  // previews are gone. The capture is skipped once `cancelled` is.
  void selectedImage(const SwitchWindow& window, Size pixels,
                     std::function<void(SharedBitmap)> done,
                     std::shared_ptr<const TaskToken> cancelled = nullptr);

  // Asks for Screen Recording (the system may prompt); when refused, opens its pane of the
  // system settings. Whether access is granted.
  static bool requestAccess(Permissions& permissions, Workspace& workspace);

  // The targets of one later refresh pass: the selected one and others taken in turn from
  // `cursor`, at most four.
  static std::vector<PreviewTarget> refreshBatch(const std::vector<PreviewTarget>& candidates,
                                                 std::optional<std::uint32_t> selected,
                                                 std::size_t& cursor);

  // --- For tests and the views ---
  const std::vector<PreviewTarget>& targets() const { return targets_; }
  const RecentWindowPreviews& recent() const { return recent_; }
  Size captureSize() const { return captureSize_; }
  bool isRefreshing() const { return task_ != nullptr; }

 private:
  using WindowMap = std::unordered_map<std::uint32_t, CapturableWindow>;
  struct Loop;
  struct Batch;
  struct ContentRequest;

  bool hasAccess() const { return permissions_.preflightScreenCaptureAccess(); }
  void publish(WindowImages images);
  void forgetAll();

  void runPass(const std::shared_ptr<Loop>& loop);
  void shareableWindows(std::function<void(const WindowMap&)> done);
  void captureBatch(std::vector<PreviewTarget> batch, const WindowMap& windows, Size size,
                    std::shared_ptr<TaskToken> token, std::function<void()> done);
  void enqueue(const std::shared_ptr<Batch>& batch);
  void snapshotFocus(std::int32_t pid, std::shared_ptr<TaskToken> token);
  void captureFocused(const PreviewTarget& target, std::shared_ptr<TaskToken> token);

  // Blocking, in the background.
  static SharedBitmap capture(ScreenCapture& screenCapture, const CapturableWindow& window,
                              Size size, const TaskToken* token);
  static std::optional<PreviewTarget> focusedTarget(const WindowCatalog& catalog, std::int32_t pid);

  Scheduler& scheduler_;
  Permissions& permissions_;
  Workspace& workspace_;
  ScreenCapture& screenCapture_;
  std::shared_ptr<const WindowCatalog> catalog_;

  WindowImages images_;
  HandlerList<> imagesChanged_;
  std::vector<PreviewTarget> targets_;
  std::shared_ptr<Loop> task_;
  Size captureSize_{};
  std::optional<std::uint32_t> selectedID_;
  std::unordered_set<PreviewTarget, PreviewTargetHash> visibleTargets_;
  std::optional<TimePoint> contentFetchedAt_;
  std::shared_ptr<ContentRequest> contentTask_;
  RecentWindowPreviews recent_;
  std::shared_ptr<TaskToken> focusTask_;
  bool remembersWindows_ = false;
  // Background work comes back through it. Last member.
  Lifetime lifetime_;
};

}  // namespace tarnwick
