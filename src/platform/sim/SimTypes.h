#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>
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

// A property of a pointing device's HID service. The empty alternative hides a property the
// world would otherwise derive from the device (a service that reports no "Transport").
using SimHIDValue = std::variant<std::monostate, std::int64_t, std::string>;

struct SimHIDUsage {
  std::uint32_t page = 0;
  std::uint32_t usage = 0;
};

// One write that reached a pointing device's HID service, refused or not.
struct SimPropertyWrite {
  std::string key;
  std::int64_t value = 0;
  bool accepted = false;
  friend bool operator==(const SimPropertyWrite&, const SimPropertyWrite&) = default;
};

struct SimMouse {
  std::string name;
  SimTransport transport = SimTransport::usb;
  std::uint32_t vendorID = 0;
  std::uint32_t productID = 0;

  // Its service of the HID event system. "Transport", "Product", "VendorID" and "ProductID" are
  // derived from the fields above unless `properties` names them.
  std::uint64_t registryID = 0;  // 0: the world assigns one when the mouse is added
  bool reportsRegistryID = true;
  std::vector<SimHIDUsage> usages = {{1, 2}};  // generic desktop mouse
  std::map<std::string, SimHIDValue> properties = {{"HIDMouseAcceleration", std::int64_t{45056}}};
  std::set<std::string> refusedWrites;  // property keys whose writes the service refuses
  std::vector<SimPropertyWrite> writes;
};

struct SimPermissions {
  bool accessibility = true;
  bool screenRecording = false;
  bool inputMonitoring = false;
};

}  // namespace tarnwick
