#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/DeviceRegistry.h"
#include "platform/Geometry.h"
#include "platform/Workspace.h"

namespace tarnwick {

// Members that a world may leave out have initializers, so a designated initializer names only
// the members it sets.

// One display. Both rectangles are in the platform's bottom-left global coordinates, as the
// screen list reports them; `visibleFrame` leaves out the menu bar and the Dock.
struct SimDisplay {
  std::uint32_t id = 0;
  Rect frame;
  Rect visibleFrame;
  double scale = 1;

  // Its Spaces, left to right, and the one it shows. A display that lists none has one desktop
  // (see docs/simulated-desktop.md).
  struct Space {
    std::uint64_t id = 0;
    bool fullScreen = false;  // a full-screen Space rather than a desktop
  };
  std::vector<Space> spaces{};
  std::optional<std::uint64_t> currentSpace{};  // none: the first of `spaces`
  // The desktop it showed before it went to a full-screen Space: windows that name no Space stay
  // there, and a window leaving full screen without a recorded place goes there.
  std::optional<std::uint64_t> lastDesktop{};
};

// One window of an application. `frame` is in top-left global coordinates.
struct SimWindow {
  std::uint32_t number = 0;
  std::string title{};
  Rect frame{};
  bool minimized = false;
  bool fullScreen = false;
  std::string subrole = "AXStandardWindow";
  int layer = 0;
  bool onScreen = true;

  // How it answers accessibility writes (see docs/simulated-desktop.md).
  bool resizable = true;            // false: size writes are accepted and change nothing
  Size minimumSize{};               // accepted sizes are raised to at least this
  bool refusesFrameWrites = false;  // "AXPosition" and "AXSize" writes fail
  double settleDelay = 0;           // seconds before an accepted frame change shows
  std::optional<Rect> windowedFrame{};  // the frame it takes on leaving full screen
  // The Spaces it named before it entered full screen, which it names again on leaving; none
  // (a world that starts in full screen): the desktop its display showed last.
  std::optional<std::vector<std::uint64_t>> windowedSpaces{};
  double fullScreenExitDelay = 0.5;   // seconds that leaving full screen takes
  bool keepsFullScreen = false;       // accepts leaving full screen but never does
  // What "_AXUIElementGetWindow" reports for it instead of `number` (0 stands for "no number").
  std::optional<std::uint32_t> reportedNumber{};
  std::set<std::string> unsupportedAttributes{};  // attributes it does not answer at all
  std::set<std::string> readOnlyAttributes{};     // attributes it answers but refuses to write

  // Where it is and who knows of it (see docs/simulated-desktop.md).
  std::vector<std::uint64_t> spaces{};  // the Spaces it is on; none: the Space its display shows
  bool inAccessibility = true;          // false: only its Window menu and the window server list it
  double alpha = 1;
  bool canBecomeMain = true;  // false for panels (read for the program's own windows)

  // The items a file browser's window shows selected: those the workspace revealed in it.
  std::vector<std::string> selection{};
};

// One item of an application's menu, as accessibility shows it.
struct SimMenuItem {
  std::string title{};
  std::string identifier{};  // "AXIdentifier": the command's selector, such as "_zoomFill:"
  std::string mark{};        // "AXMenuItemMarkChar"; empty for none
  bool enabled = true;
  bool pressFails = false;  // "AXPress" is refused
};

// One menu of the menu bar. A menu that lists windows (the Window menu) shows one item per
// window after its own items, sending "makeKeyAndOrderFront:".
struct SimMenu {
  std::string title{};
  std::vector<SimMenuItem> items{};
  bool listsWindows = false;
};

// How far the accessibility's observers get with an application.
enum class SimObserving {
  allowed,
  observerRefused,       // no observer is made for it
  notificationsRefused,  // an observer is made, but registering a notification fails
};

struct SimApplication {
  std::int32_t pid = 0;
  std::string bundleIdentifier{};
  std::string name{};
  ActivationPolicy policy = ActivationPolicy::regular;
  bool hidden = false;
  bool terminated = false;
  std::vector<SimWindow> windows{};  // front to back

  std::vector<SimMenu> menus{};  // the menu bar, left to right; none: no menu bar
  double answerDelay = 0;        // seconds each accessibility message takes to be answered
  bool answers = true;           // false: accessibility messages are never answered
  SimObserving observing = SimObserving::allowed;
  // Where the Window menu's fill command puts the window instead of filling its display.
  std::optional<Rect> fillFrame{};
};

enum class SimTransport { builtIn, usb, bluetooth, virtualDevice };

struct SimKeyboard {
  std::string name;
  SimTransport transport = SimTransport::usb;
  std::uint32_t vendorID = 0;
  std::uint32_t productID = 0;
  bool apple = false;

  // In the device registry (see docs/simulated-desktop.md): its HID device is `registryID`, the
  // device's HID interface `registryID + 1` and its HID event service, the sender of its key
  // events, `registryID + 2`.
  std::uint64_t registryID = 0;  // 0: the world assigns one when the keyboard is added
  std::string manufacturer;      // empty: "Apple Inc." for an Apple keyboard, else none
  std::int64_t usage = 6;        // generic desktop usage: 6 keyboard, 7 keypad
  bool stampsSender = true;      // its key events carry the sender field
  bool reportsRegistryID = true;  // its HID input values can name the device's service
  // Extra registry properties of the HID device and of the event service; a property set to
  // none hides one the world would otherwise derive.
  std::map<std::string, std::optional<RegistryValue>> deviceProperties;
  std::map<std::string, std::optional<RegistryValue>> serviceProperties;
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
  // The person approves what the system's prompt asks for, at once; otherwise a prompt only
  // shows and the permission stays as it is.
  bool grantedWhenAsked = false;
  friend bool operator==(const SimPermissions&, const SimPermissions&) = default;
};

enum class SimPermission { accessibility, screenRecording, inputMonitoring };

}  // namespace tarnwick
