#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace tarnwick {

// One display. Both rectangles are in the platform's bottom-left global coordinates, as the
// screen list reports them; `visibleFrame` leaves out the menu bar and the Dock.
struct SimDisplay {
  std::uint32_t id = 0;
  Rect frame;
  Rect visibleFrame;
  double scale = 1;
};

// One window of an application. `frame` is in top-left global coordinates.
struct SimWindow {
  std::uint32_t number = 0;
  std::string title;
  Rect frame;
  bool minimized = false;
  bool fullScreen = false;
  std::string subrole = "AXStandardWindow";
  int layer = 0;
  bool onScreen = true;
};

enum class ActivationPolicy { regular, accessory, prohibited };

struct SimApplication {
  std::int32_t pid = 0;
  std::string bundleIdentifier;
  std::string name;
  ActivationPolicy policy = ActivationPolicy::regular;
  bool hidden = false;
  bool terminated = false;
  std::vector<SimWindow> windows;  // front to back
};

enum class SimTransport { builtIn, usb, bluetooth, virtualDevice };

struct SimKeyboard {
  std::string name;
  SimTransport transport = SimTransport::usb;
  std::uint32_t vendorID = 0;
  std::uint32_t productID = 0;
  bool apple = false;
};

struct SimMouse {
  std::string name;
  SimTransport transport = SimTransport::usb;
  std::uint32_t vendorID = 0;
  std::uint32_t productID = 0;
};

struct SimPermissions {
  bool accessibility = true;
  bool screenRecording = false;
  bool inputMonitoring = false;
};

}  // namespace tarnwick
