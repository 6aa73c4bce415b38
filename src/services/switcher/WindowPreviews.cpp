/*
 * Captures window images in the background and holds them on the main thread, for thumbnails and
 * for larger previews. show() publishes the images it already has and starts a loop; each pass
 * takes the shareable windows, captures a batch and schedules the next pass once the batch is
 * done. selectedImage() draws on the same shareable windows. With remembering on, a focus change
 * that has settled adds a capture of the focused window to a bounded store, which clear() leaves
 * alone. Cancel tokens end outdated work, and results from the background check that the object is
 * alive before touching it.
 */
#include "services/switcher/WindowPreviews.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/QueueReply.h"

namespace tarnwick {

namespace {

// Whether `image` has the pixels asked for (give or take rounding), so showing it scales it down.
bool covers(const SharedBitmap& image, Size pixels) {
  // One pixel short is accepted in each direction: for 800 by 600, an image of 799 by 599 covers
  // and one of 798 by 600 does not. A null image covers nothing.
  return image && image->width + 1 >= pixels.width && image->height + 1 >= pixels.height;
}

}  // namespace

std::optional<PreviewTarget> PreviewTarget::of(const SwitchWindow& window) {
  const auto number = window.windowNumber();
  // Captures are looked up by window number, so a window without one has no target. Neither has
  // one that shares its surface, as the number would not single it out.
  if (window.sharesWindowSurface || !number) return std::nullopt;
  return PreviewTarget{*number, window.app.pid, window.windowTitle};
}

// Looks for the whole target, whereas store() replaces by id alone. Looking an image up does not
// make it newer.
SharedBitmap RecentWindowPreviews::operator[](const PreviewTarget& target) const {
  for (const auto& [stored, image] : entries) {
    if (stored == target) return image;
  }
  return nullptr;
}

void RecentWindowPreviews::store(SharedBitmap image, const PreviewTarget& target) {
  // Removes the older image before the limit is checked, so storing a window again pushes no other
  // out. With a limit of three and A, B, C held, storing B gives A, C, B, and storing D instead
  // gives B, C, D. A target with an empty title still removes the old image but adds none.
  std::erase_if(entries, [&target](const auto& entry) { return entry.first.id == target.id; });
  if (target.title.empty()) return;
  const bool full = entries.size() >= kLimit;
  entries.emplace_back(target, std::move(image));
  if (full) entries.erase(entries.begin());
}

// One run of the refresh loop: its cancel token, its capture size and where it is.
struct WindowPreviews::Loop {
  std::shared_ptr<TaskToken> token = std::make_shared<TaskToken>();
  // Targets and size are fixed for the life of a loop; show() replaces the loop when either
  // changes. Selection and visibility are read afresh from the object on each pass.
  std::vector<PreviewTarget> targets;
  Size size;
  // Where refreshBatch() goes on in the next pass.
  std::size_t cursor = 0;
  bool firstPass = true;
};

// One batch of captures, at most three at a time, applied one by one as they come back.
struct WindowPreviews::Batch {
  std::vector<PreviewTarget> targets;
  // This and running change only on the main thread, so they need no lock; the background work
  // reads just the size and the token.
  std::size_t next = 0;
  int running = 0;
  WindowMap windows;
  Size size;
  std::shared_ptr<TaskToken> token;
  std::function<void()> done;
};

// The shareable windows, asked for once and shared for a while by every pass and preview.
struct WindowPreviews::ContentRequest {
  // Tells a reply that listed no windows from one that has yet to come.
  bool answered = false;
  WindowMap windows;
  std::vector<std::function<void(const WindowMap&)>> waiting;
};

WindowPreviews::WindowPreviews(const Platform& platform)
    : scheduler_(platform.scheduler),
      permissions_(platform.permissions),
      workspace_(platform.workspace),
      screenCapture_(platform.screenCapture),
      catalog_(std::make_shared<const WindowCatalog>(platform)) {}

WindowPreviews::~WindowPreviews() {
  if (task_) task_->token->cancel();
  if (focusTask_) focusTask_->cancel();
}

Subscription WindowPreviews::onImagesChanged(std::function<void()> handler) {
  return imagesChanged_.add(std::move(handler));
}

void WindowPreviews::publish(WindowImages images) {
  // Replaced before handlers are told, so that they read the new images.
  images_ = std::move(images);
  imagesChanged_.notify();
}

void WindowPreviews::forgetAll() {
  publish({});
  recent_.entries.clear();
}

void WindowPreviews::show(const std::vector<SwitchWindow>& windows, Size tile,
                          std::optional<std::uint32_t> selectedID) {
  std::vector<PreviewTarget> targets;
  std::unordered_set<PreviewTarget, PreviewTargetHash> visible;
  for (const SwitchWindow& window : windows) {
    auto target = PreviewTarget::of(window);
    if (!target) continue;
    // A window with no known surface counts as visible unless it is hidden or minimized; the
    // on-screen test in runPass() still applies to it.
    const bool shown = !window.hidden && !window.minimized &&
                       !(window.surface && !window.surface->onScreen);
    if (shown) visible.insert(*target);
    targets.push_back(std::move(*target));
  }
  selectedID_ = selectedID;
  visibleTargets_ = std::move(visible);
  // Two pixels for each unit of the tile, rounded up and capped. A tile of 160.3 by 100 asks for
  // 321 by 200 if the maximum allows it.
  const Size size{std::min(std::ceil(2 * tile.width), kMaximumCapture.width),
                  std::min(std::ceil(2 * tile.height), kMaximumCapture.height)};
  // The same windows at the same size: a running loop picks up the selection and visibility.
  if (targets == targets_ && size == captureSize_ && (task_ || targets.empty())) return;

  // Unchanged targets get here too when no loop is running, as after access was refused, so a
  // later show() tries again.
  if (task_) task_->token->cancel();
  task_.reset();
  // Compared by id alone: a known window whose target differs in some other way needs no new list
  // of shareable windows.
  const bool newWindow = std::any_of(
      targets.begin(), targets.end(), [this](const PreviewTarget& t) {
        return std::none_of(targets_.begin(), targets_.end(),
                            [&t](const PreviewTarget& old) { return old.id == t.id; });
      });
  // Fresh shareable content for the next pass, so that it holds the new windows.
  if (newWindow) contentTask_.reset();
  // An image stays only when the whole target was there before. One with a known id but other
  // details starts again from the remembered store or from a capture.
  std::unordered_set<std::uint32_t> kept;
  for (const PreviewTarget& target : targets) {
    if (std::find(targets_.begin(), targets_.end(), target) != targets_.end())
      kept.insert(target.id);
  }
  targets_ = std::move(targets);
  captureSize_ = size;

  // The targets are already stored but no loop exists, which is what lets the same call start one
  // once access is granted.
  if (!hasAccess()) {
    forgetAll();
    return;
  }
  WindowImages images;
  for (const auto& [number, image] : images_) {
    if (kept.count(number)) images.emplace(number, image);
  }
  for (const PreviewTarget& target : targets_) {
    if (images.count(target.id)) continue;
    if (SharedBitmap remembered = recent_[target]) images.emplace(target.id, std::move(remembered));
  }
  publish(std::move(images));
  if (targets_.empty()) return;
  task_ = std::make_shared<Loop>();
  task_->targets = targets_;
  task_->size = captureSize_;
  // The first pass asks for its windows now, not after the panel's first paint: on the first
  // opening that paint took up to 70 ms, and the thumbnails waited behind it.
  runPass(task_);
}

// The remembered images stay, so the next show() can begin with them.
void WindowPreviews::clear() {
  contentTask_.reset();
  if (task_) task_->token->cancel();
  task_.reset();
  targets_.clear();
  visibleTargets_.clear();
  publish({});
}

void WindowPreviews::runPass(const std::shared_ptr<Loop>& loop) {
  if (loop->token->isCancelled()) return;
  // Checked on every pass, because access can be withdrawn while the loop runs.
  if (!hasAccess()) {
    forgetAll();
    // Handlers told by forgetAll() may have called show() and put another loop here; that one must
    // stay.
    if (task_ == loop) task_.reset();
    return;
  }
  shareableWindows([this, loop](const WindowMap& windows) {
    // The list may arrive much later than it was asked for, and the loop may have been replaced
    // meanwhile.
    if (loop->token->isCancelled()) return;
    std::vector<PreviewTarget> candidates;
    for (const PreviewTarget& target : loop->targets) {
      auto window = windows.find(target.id);
      // A number that now belongs to another process is not the window the target was made for.
      if (window == windows.end() || window->second.ownerPID != target.pid) continue;
      // The first pass also tries windows that are hidden or off screen, if they have no image
      // yet. Later passes spend captures only on windows that can be seen to change.
      const bool first = loop->firstPass && !images_.count(target.id);
      const bool refresh = visibleTargets_.count(target) && window->second.onScreen;
      if (first || refresh) candidates.push_back(target);
    }
    std::vector<PreviewTarget> batch;
    if (loop->firstPass) {
      batch = std::move(candidates);
      // Brings the selected window to the front so its capture starts first, and keeps the others
      // in order: A, B, C, D with C selected becomes C, A, B, D.
      std::stable_partition(batch.begin(), batch.end(), [this](const PreviewTarget& t) {
        return selectedID_ && t.id == *selectedID_;
      });
    } else {
      batch = refreshBatch(candidates, selectedID_, loop->cursor);
    }
    // The interval runs from the end of the batch, so passes of one loop do not overlap. An empty
    // batch ends at once and the loop keeps going.
    captureBatch(std::move(batch), windows, loop->size, loop->token, [this, loop] {
      scheduler_.main().postAfter(kRefreshInterval, lifetime_.guard([this, loop] {
        loop->firstPass = false;
        runPass(loop);
      }));
    });
  });
}

// `done` runs before this returns when the answer is at hand, and later from the main queue
// otherwise, so callers must be ready for both.
void WindowPreviews::shareableWindows(std::function<void(const WindowMap&)> done) {
  const TimePoint now = scheduler_.now();
  if (contentTask_ && contentFetchedAt_ && now - *contentFetchedAt_ < kContentLifetime) {
    if (contentTask_->answered) {
      done(contentTask_->windows);
    } else {
      contentTask_->waiting.push_back(std::move(done));
    }
    return;
  }
  // The lifetime counts from the asking, not the answer. A request that outlasts it can be
  // replaced, but its own waiting callers still get its answer, since the reply holds the request.
  contentFetchedAt_ = now;
  auto request = std::make_shared<ContentRequest>();
  request->waiting.push_back(std::move(done));
  contentTask_ = request;
  // Work in the background reaches nothing of this object's: it may be gone by then.
  postWithReply(
      scheduler_.background(), scheduler_.main(), lifetime_.token(),
      [&screenCapture = screenCapture_] {
        WindowMap windows;
        // A failed listing gives an empty map, which is shared like any other answer until its
        // lifetime ends.
        if (const auto list = screenCapture.shareableWindows(false)) {
          for (const CapturableWindow& window : *list) windows.emplace(window.windowID, window);
        }
        return windows;
      },
      [request, alive = lifetime_.token()](WindowMap windows) {
        // Set before the callers run, so one that asks again is answered at once instead of
        // joining a waiting list already taken.
        request->answered = true;
        request->windows = std::move(windows);
        // A waiting caller may end this object's life.
        for (auto& waiting : std::exchange(request->waiting, {})) {
          if (!alive.isAlive()) return;
          waiting(request->windows);
        }
      });
}

void WindowPreviews::captureBatch(std::vector<PreviewTarget> batch, const WindowMap& windows,
                                  Size size, std::shared_ptr<TaskToken> token,
                                  std::function<void()> done) {
  auto state = std::make_shared<Batch>();
  state->targets = std::move(batch);
  // A copy, because the request that owns the map may be dropped while captures still run.
  state->windows = windows;
  state->size = size;
  state->token = std::move(token);
  state->done = std::move(done);
  for (int i = 0; i < 3; ++i) enqueue(state);
  // With nothing started, no capture will come back to report the end, so it is reported here.
  // This covers a cancelled batch too; the pass that `done` schedules checks the token again.
  if (state->running == 0) state->done();
}

void WindowPreviews::enqueue(const std::shared_ptr<Batch>& batch) {
  if (batch->token->isCancelled() || batch->next >= batch->targets.size()) return;
  const PreviewTarget target = batch->targets[batch->next++];
  auto window = batch->windows.find(target.id);
  if (window == batch->windows.end()) return;
  ++batch->running;
  scheduler_.background().post([this, &scheduler = scheduler_, &screenCapture = screenCapture_,
                                batch, target, window = window->second, alive = lifetime_.token()] {
    SharedBitmap image = capture(screenCapture, window, batch->size, batch->token.get());
    scheduler.main().post([this, alive, batch, target, image = std::move(image)] {
      // A cancelled batch stops here without calling `done`, which is what ends the loop.
      if (!alive.isAlive() || batch->token->isCancelled()) return;
      --batch->running;
      // A failed capture leaves the earlier image in place.
      if (image) {
        images_[target.id] = image;
        imagesChanged_.notify();
        if (!alive.isAlive()) return;
        if (remembersWindows_) recent_.store(image, target);
      }
      // The freed slot is filled before the count is tested. With five targets, A, B and C start;
      // when A returns the count goes from 3 to 2 and D brings it back to 3. It reaches 0 only
      // after the last capture, so `done` runs once.
      enqueue(batch);
      if (batch->running == 0 && !batch->token->isCancelled()) batch->done();
    });
  });
}

SharedBitmap WindowPreviews::capture(ScreenCapture& screenCapture, const CapturableWindow& window,
                                     Size size, const TaskToken* token) {
  // Written as a negated comparison so that a size that is not a number is refused as well.
  if ((token && token->isCancelled()) || !(window.frame.size.width > 0) ||
      !(window.frame.size.height > 0)) {
    return nullptr;
  }
  // The smaller ratio makes the whole window fit and keeps its shape: 1600 by 1000 into 400 by 300
  // gives 0.3 and 0.25, hence 400 by 250. Small windows are scaled up in the same way.
  const double scale = std::min(size.height / window.frame.size.height,
                                size.width / window.frame.size.width);
  CaptureConfiguration configuration;
  // At least one pixel: a window of 3000 by 2 fitted into 300 by 200 would otherwise get a height
  // of 0.
  configuration.width = std::max(1, static_cast<int>(std::lround(window.frame.size.width * scale)));
  configuration.height = std::max(1,
                                  static_cast<int>(std::lround(window.frame.size.height * scale)));
  return screenCapture.captureWindow(window, configuration);
}

// The selected window is in every batch if it is a candidate, and the others take turns for the
// places left of four. With S selected, A to E as the others and the cursor at 0, the batches are
// S, A, B, C, then S, D, E, A, leaving the cursor at 1.
std::vector<PreviewTarget> WindowPreviews::refreshBatch(
    const std::vector<PreviewTarget>& candidates, std::optional<std::uint32_t> selected,
    std::size_t& cursor) {
  std::vector<PreviewTarget> batch;
  std::vector<PreviewTarget> others;
  for (const PreviewTarget& target : candidates) {
    if (selected && target.id == *selected) {
      if (batch.empty()) batch.push_back(target);
    } else {
      others.push_back(target);
    }
  }
  if (others.empty()) return batch;
  // The candidates may have become fewer since the last pass: a cursor of 4 with three others goes
  // on at 1.
  cursor %= others.size();
  // Not more than there are, so no window is captured twice in one batch.
  const std::size_t take = std::min(others.size(), 4 - batch.size());
  for (std::size_t i = 0; i < take; ++i) {
    batch.push_back(others[cursor]);
    cursor = (cursor + 1) % others.size();
  }
  return batch;
}

bool WindowPreviews::requestAccess(Permissions& permissions, Workspace& workspace) {
  if (permissions.requestScreenCaptureAccess()) return true;
  // Reached when the request did not give access; the user can then grant it in the settings.
  workspace.openURL(kPrivacyPaneURL);
  return false;
}

SharedBitmap WindowPreviews::cachedImage(const PreviewTarget& target) const {
  // Thumbnails are stored by id alone, so one is used only if this exact target is among those
  // shown.
  if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) {
    if (auto image = images_.find(target.id); image != images_.end()) return image->second;
  }
  return recent_[target];
}

void WindowPreviews::selectedImage(const SwitchWindow& window, Size pixels,
                                   std::function<void(SharedBitmap)> done,
                                   std::shared_ptr<const TaskToken> cancelled) {
  const auto target = PreviewTarget::of(window);
  if (!target || !hasAccess()) {
    done(nullptr);
    return;
  }
  shareableWindows([this, target = *target, pixels, done = std::move(done),
                    cancelled = std::move(cancelled)](const WindowMap& windows) {
    if (cancelled && cancelled->isCancelled()) return done(nullptr);
    // Read after the list has arrived, so a thumbnail captured in the meantime counts.
    SharedBitmap cached = cachedImage(target);
    auto found = windows.find(target.id);
    // A window off screen keeps the image held for it unless that image would be scaled up, as
    // a thumbnail or remembered snapshot shown full size would be: then it is captured too, and
    // the held image stays the answer when the capture gives none.
    if (found == windows.end() || found->second.ownerPID != target.pid ||
        (!found->second.onScreen && covers(cached, pixels))) {
      return done(cached);
    }
    postWithReply(
        scheduler_.background(), scheduler_.main(), lifetime_.token(),
        [&screenCapture = screenCapture_, window = found->second, pixels, cancelled] {
          return capture(screenCapture, window, pixels, cancelled.get());
        },
        [cached, done](SharedBitmap image) { done(image ? image : cached); });
  });
}

void WindowPreviews::setRemembersWindows(bool remembers) {
  if (remembers == remembersWindows_) return;
  remembersWindows_ = remembers;
  if (focusTask_) focusTask_->cancel();
  focusTask_.reset();
  // Emptied when switched on as well as off, so remembering starts from nothing.
  recent_.entries.clear();
  if (!remembers) return;
  // The window in front now would otherwise be missed until the focus next changes.
  if (const auto front = workspace_.frontmostApplication()) focusChanged(front->pid);
}

void WindowPreviews::focusChanged(std::int32_t pid) {
  if (!remembersWindows_) return;
  const auto front = workspace_.frontmostApplication();
  if (!front || front->pid != pid) return;
  // Each change replaces the one still waiting, so a quick run of changes leads to a single
  // capture, of the last.
  if (focusTask_) focusTask_->cancel();
  focusTask_ = std::make_shared<TaskToken>();
  scheduler_.main().postAfter(kFocusSettleDelay, lifetime_.guard([this, pid, token = focusTask_] {
    if (!token->isCancelled()) snapshotFocus(pid, token);
  }));
}

void WindowPreviews::snapshotFocus(std::int32_t pid, std::shared_ptr<TaskToken> token) {
  const auto front = workspace_.frontmostApplication();
  // Asked again because the front application may have changed during the delay. Applications that
  // are not regular ones are not remembered.
  if (!front || front->pid != pid || front->activationPolicy != ActivationPolicy::regular) return;
  if (!hasAccess()) {
    recent_.entries.clear();
    return;
  }
  // The program's own windows are read on the main thread, where they live.
  if (catalog_->isOwn(pid)) {
    if (const auto target = focusedTarget(*catalog_, pid))
      captureFocused(*target, std::move(token));
    return;
  }
  // Reading another application can block until it answers, so it happens in the background; the
  // token is checked again on return.
  postWithReply(
      scheduler_.background(), scheduler_.main(), lifetime_.token(),
      [catalog = catalog_, pid, token]() -> std::optional<PreviewTarget> {
        if (token->isCancelled()) return std::nullopt;
        return focusedTarget(*catalog, pid);
      },
      [this, token](std::optional<PreviewTarget> target) {
        if (!token->isCancelled() && target) captureFocused(*target, token);
      });
}

void WindowPreviews::captureFocused(const PreviewTarget& target, std::shared_ptr<TaskToken> token) {
  // On-screen windows asked for afresh, not through the shared content.
  scheduler_.background().post([this, &scheduler = scheduler_, &screenCapture = screenCapture_,
                                target, token, alive = lifetime_.token()] {
    if (token->isCancelled()) return;
    const auto windows = screenCapture.shareableWindows(true);
    // Both calls around this check can take a while, so outdated work stops before the capture.
    if (!windows || token->isCancelled()) return;
    auto window = std::find_if(windows->begin(), windows->end(),
                               [&target](const CapturableWindow& w) {
                                 return w.windowID == target.id && w.ownerPID == target.pid;
                               });
    if (window == windows->end()) return;
    SharedBitmap image = capture(screenCapture, *window, kMaximumCapture, token.get());
    if (!image) return;
    scheduler.main().post([this, alive, target, token, image = std::move(image)] {
      // Tested on the main thread, where cancelling and clearing happen, so a late capture cannot
      // refill a store that was just emptied.
      if (alive.isAlive() && !token->isCancelled()) recent_.store(image, target);
    });
  });
}

std::optional<PreviewTarget> WindowPreviews::focusedTarget(const WindowCatalog& catalog,
                                                           std::int32_t pid) {
  const AXElement app = catalog.applicationElement(pid);
  const WindowAccess& access = catalog.access();
  const auto focused = access.element(app, "AXFocusedWindow");
  if (!focused) return std::nullopt;
  const std::string title = access.windowTitle(*focused, catalog.names(pid));
  std::vector<WindowSurface> surfaces = WindowSurface::snapshot(catalog.windowServer(), true, {});
  std::erase_if(surfaces, [pid](const WindowSurface& s) { return s.pid != pid; });
  // The focused window's own number is the best evidence, but it must be among the surfaces listed
  // for the process. If it is not, no weaker match is tried.
  if (const auto number = access.windowNumber(*focused)) {
    const bool listed = std::any_of(surfaces.begin(), surfaces.end(),
                                    [&](const WindowSurface& s) { return s.id == *number; });
    if (!listed) return std::nullopt;
    return PreviewTarget{*number, pid, title};
  }
  if (const auto match = WindowSurface::match(surfaces, title, access.frame(*focused))) {
    return PreviewTarget{match->id, pid, title};
  }
  // An empty title cannot tell one surface from another.
  if (title.empty()) return std::nullopt;
  std::optional<std::uint32_t> only;
  int count = 0;
  for (const WindowSurface& s : surfaces) {
    if (s.title == title) {
      ++count;
      only = s.id;
    }
  }
  // The title decides only when a single surface has it. Two windows called "Untitled" give none,
  // since a guess could file the image of one under the other.
  if (count != 1) return std::nullopt;
  return PreviewTarget{*only, pid, title};
}

}  // namespace tarnwick
