#pragma once

#include <cstdint>
#include <string>

#include "platform/Bitmap.h"

namespace tarnwick {

// What a simulated window shows: enough for a picture that tells windows apart at a glance.
struct SimWindowLook {
  std::uint32_t number = 0;
  std::string title{};
  std::string application{};  // the application's name
  std::uint32_t colour = 0;   // the application's own colour, 0xRRGGBB
  bool fullScreen = false;

  friend bool operator==(const SimWindowLook&, const SimWindowLook&) = default;
};

// Draws the content of simulated windows, for screenshots. The world has a plain painter of its
// own; the running program installs one drawn with Qt (SimScreenCapture::setPainter). Called
// from any thread, never with the world's lock held.
class SimWindowPainter {
 public:
  virtual ~SimWindowPainter() = default;
  // The window's picture, exactly `width` by `height` pixels (each at least 1).
  virtual Bitmap paint(const SimWindowLook& look, int width, int height) const = 0;
};

}  // namespace tarnwick
