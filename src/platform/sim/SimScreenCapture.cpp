#include "platform/sim/SimScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/sim/SimSpaces.h"

namespace tarnwick {

namespace {

std::uint32_t opaque(std::uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

std::uint32_t mix(std::uint32_t rgb, std::uint32_t other, int percent) {
  auto channel = [&](int shift) {
    const int a = static_cast<int>((rgb >> shift) & 0xFF);
    const int b = static_cast<int>((other >> shift) & 0xFF);
    return static_cast<std::uint32_t>(a + (b - a) * percent / 100) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// The world's own painter, without text: a title bar in the application's colour over a light
// body with a few grey lines where text would be.
class PlainPainter final : public SimWindowPainter {
 public:
  Bitmap paint(const SimWindowLook& look, int width, int height) const override {
    width = std::max(width, 1);
    height = std::max(height, 1);
    Bitmap picture{width, height,
                   std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    const int bar = look.fullScreen ? 0 : std::max(1, height / 12);
    const std::uint32_t barColour = opaque(look.colour);
    const std::uint32_t body = opaque(mix(look.colour, 0xFFFFFF, 88));
    const std::uint32_t text = opaque(mix(look.colour, 0x404040, 70));
    const int lineHeight = std::max(1, height / 40);
    for (int y = 0; y < height; ++y) {
      std::uint32_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * width;
      if (y < bar) {
        std::fill(row, row + width, barColour);
        continue;
      }
      std::fill(row, row + width, body);
      // Lines of "text" every three line heights, of lengths that vary with the window.
      const int line = (y - bar) / lineHeight;
      if (line % 3 != 1) continue;
      const int length = width * (40 + static_cast<int>((look.number * 7 + line * 13) % 45)) / 100;
      std::fill(row + width / 16, row + std::min(width, width / 16 + length), text);
    }
    return picture;
  }
};

// The display a window (top-left frame) overlaps most, for its pixel density.
double scaleOf(const Rect& frame, const std::vector<SimDisplay>& displays) {
  if (displays.empty()) return 1;
  const double top = displays.front().frame.maxY();
  double scale = displays.front().scale;
  double best = -1;
  for (const SimDisplay& display : displays) {
    const Rect full{{display.frame.minX(), top - display.frame.maxY()}, display.frame.size};
    const Rect overlap = frame.intersection(full);
    const double area = overlap.size.width * overlap.size.height;
    if (area > best) {
      best = area;
      scale = display.scale;
    }
  }
  return scale > 0 ? scale : 1;
}

int pixels(double length) { return std::max(1, static_cast<int>(std::lround(length))); }

// The size a `width` by `height` picture takes when fitted into the configured size, keeping its
// proportions (the whole size when that is within a pixel of it, as `fitted` does), when that is
// at most half the picture each way (a thumbnail); none otherwise.
std::optional<std::pair<int, int>> thumbnailSize(int width, int height,
                                                 const CaptureConfiguration& configuration) {
  if (!configuration.scalesToFit || !configuration.preservesAspectRatio) return std::nullopt;
  const int wide = std::max(configuration.width, 1);
  const int high = std::max(configuration.height, 1);
  const double scale = std::min(static_cast<double>(wide) / width,
                                static_cast<double>(high) / height);
  if (scale > 0.5) return std::nullopt;
  const int w = std::min(wide, pixels(width * scale));
  const int h = std::min(high, pixels(height * scale));
  if (std::abs(w - wide) <= 1 && std::abs(h - high) <= 1) return std::pair{wide, high};
  return std::pair{w, h};
}

// The picture fitted into the configured size: scaled to fit, keeping its proportions when asked,
// centred on a transparent canvas where the proportions leave room.
Bitmap fitted(const Bitmap& picture, const CaptureConfiguration& configuration) {
  const int width = std::max(configuration.width, 1);
  const int height = std::max(configuration.height, 1);
  if (!configuration.scalesToFit || !configuration.preservesAspectRatio) {
    return scaledBitmap(picture, width, height);
  }
  const double scale = std::min(static_cast<double>(width) / picture.width,
                                static_cast<double>(height) / picture.height);
  const int w = std::min(width, pixels(picture.width * scale));
  const int h = std::min(height, pixels(picture.height * scale));
  if (std::abs(w - width) <= 1 && std::abs(h - height) <= 1)
    return scaledBitmap(picture, width, height);
  const Bitmap content = scaledBitmap(picture, w, h);
  Bitmap canvas{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  const int left = (width - w) / 2;
  const int top = (height - h) / 2;
  for (int y = 0; y < h; ++y) {
    std::copy_n(content.pixels.data() + static_cast<std::size_t>(y) * w, w,
                canvas.pixels.data() + static_cast<std::size_t>(y + top) * width + left);
  }
  return canvas;
}

}  // namespace

SimScreenCapture::SimScreenCapture(SimWorldCore& world, const SimScene& scene,
                                   const SimPermissionState& permissions)
    : world_(world),
      scene_(scene),
      permissions_(permissions),
      painter_(std::make_shared<PlainPainter>()) {}

SimScreenCapture::~SimScreenCapture() = default;

std::uint32_t SimScreenCapture::colourFor(const std::string& bundleIdentifier) {
  // FNV-1a, then a hue from a small set of saturated colours that read well as title bars.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : bundleIdentifier) hash = (hash ^ c) * 16777619u;
  static constexpr std::uint32_t kColours[] = {0x3B82F6, 0xEF4444, 0x10B981, 0xF59E0B, 0x8B5CF6,
                                               0xEC4899, 0x14B8A6, 0xF97316, 0x6366F1, 0x84CC16};
  return kColours[hash % std::size(kColours)];
}

std::optional<std::vector<CapturableWindow>> SimScreenCapture::shareableWindows(bool onScreenOnly) {
  std::vector<CapturableWindow> list;
  double delay = 0;
  {
    const auto locked = world_.lock();
    ++contentRequests_;
    if (!permissions_.permissions(locked).screenRecording || contentFails_) return std::nullopt;
    delay = answerDelay_;
    const auto& displays = scene_.displays(locked);
    scene_.forEachApplication(locked, [&](const SimApplication& app) {
      if (app.terminated) return;
      for (const SimWindow& window : app.windows) {
        if (window.layer < 0) continue;  // desktop elements
        const bool onScreen = SimSpaces::isOnScreen(window, app, displays);
        if (onScreenOnly && !onScreen) continue;
        list.push_back({window.number, app.pid, window.frame, onScreen});
      }
    });
  }
  Scheduler& scheduler = world_.scheduler();
  if (delay > 0 && !scheduler.isMainThread() && !scheduler.pause(seconds(delay)))
    return std::nullopt;
  return list;
}

SharedBitmap SimScreenCapture::captureWindow(const CapturableWindow& window,
                                             const CaptureConfiguration& configuration) {
  SimWindowLook look;
  int width = 0;
  int height = 0;
  bool thumbnail = false;
  double delay = 0;
  std::shared_ptr<const SimWindowPainter> painter;
  SharedBitmap picture;
  {
    const auto locked = world_.lock();
    if (!permissions_.permissions(locked).screenRecording) return nullptr;
    const SimApplication* app = scene_.application(locked, window.ownerPID);
    if (!app || app->terminated) return nullptr;
    auto found = std::find_if(app->windows.begin(), app->windows.end(),
                              [&](const SimWindow& w) { return w.number == window.windowID; });
    if (found == app->windows.end() || captureFails_.count(window.windowID)) return nullptr;
    if (captures_.size() >= 4096) captures_.erase(captures_.begin(), captures_.begin() + 2048);
    captures_.push_back(window.windowID);
    look = {found->number, found->title, app->name, colourFor(app->bundleIdentifier),
            found->fullScreen};
    const double scale = scaleOf(found->frame, scene_.displays(locked));
    width = pixels(found->frame.size.width * scale);
    height = pixels(found->frame.size.height * scale);
    // A thumbnail is painted at its own size, as the painter draws to scale: the whole picture
    // is megabytes of fresh memory, which cost a first capture 20 to 50 ms for a few hundred
    // kilobytes shown.
    if (const auto small = thumbnailSize(width, height, configuration)) {
      thumbnail = true;
      std::tie(width, height) = *small;
    }
    delay = answerDelay_;
    painter = painter_;
    const auto& kept = thumbnail ? thumbnails_ : backings_;
    auto backing = kept.find(window.windowID);
    if (backing != kept.end() && backing->second.look == look && backing->second.width == width &&
        backing->second.height == height) {
      picture = backing->second.picture;
    }
  }
  Scheduler& scheduler = world_.scheduler();
  if (delay > 0 && !scheduler.isMainThread() && !scheduler.pause(seconds(delay))) return nullptr;
  if (!picture) {
    picture = std::make_shared<const Bitmap>(painter->paint(look, width, height));
    const auto locked = world_.lock();
    keep(locked, thumbnail ? thumbnails_ : backings_, {look, width, height, picture});
  }
  if (picture->isNull()) return nullptr;
  // Pictures are shared, never copied: a thumbnail of exactly the size asked is handed out as kept.
  if (picture->width == configuration.width && picture->height == configuration.height)
    return picture;
  return std::make_shared<const Bitmap>(fitted(*picture, configuration));
}

void SimScreenCapture::keep(const SimLocked&, std::map<std::uint32_t, Backing>& kept,
                            Backing backing) {
  // The pictures kept stay within a budget; past it they are all painted afresh.
  if (auto old = kept.find(backing.look.number); old != kept.end()) {
    backingBytes_ -= old->second.picture->byteCount();
    kept.erase(old);
  }
  if (backingBytes_ + backing.picture->byteCount() > kBackingBudget) {
    backings_.clear();
    thumbnails_.clear();
    backingBytes_ = 0;
  }
  backingBytes_ += backing.picture->byteCount();
  const std::uint32_t number = backing.look.number;
  kept[number] = std::move(backing);
}

void SimScreenCapture::setPainter(std::shared_ptr<const SimWindowPainter> painter) {
  std::shared_ptr<const SimWindowPainter> replaced;  // released after the lock
  const auto locked = world_.lock();
  replaced = std::exchange(painter_,
                           painter ? std::move(painter) : std::make_shared<PlainPainter>());
  backings_.clear();
  thumbnails_.clear();
  backingBytes_ = 0;
}

void SimScreenCapture::setAnswerDelay(double seconds) {
  const auto locked = world_.lock();
  answerDelay_ = seconds;
}

void SimScreenCapture::setContentFails(bool fails) {
  const auto locked = world_.lock();
  contentFails_ = fails;
}

void SimScreenCapture::setCaptureFails(std::set<std::uint32_t> windows) {
  const auto locked = world_.lock();
  captureFails_ = std::move(windows);
}

int SimScreenCapture::contentRequests() const {
  const auto locked = world_.lock();
  return contentRequests_;
}

std::vector<std::uint32_t> SimScreenCapture::captures() const {
  const auto locked = world_.lock();
  return captures_;
}

}  // namespace tarnwick
