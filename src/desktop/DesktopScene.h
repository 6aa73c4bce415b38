#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimReceivedInput.h"

namespace tarnwick {

class SimDesktop;

// One line of what an application received, as its window shows it: "Typed" "hello".
struct ReceivedLine {
  std::string label;
  std::string value;
  friend bool operator==(const ReceivedLine&, const ReceivedLine&) = default;
};

// One window as the desktop window draws it. Frames are in the world's top-left coordinates.
struct SceneWindow {
  std::int32_t pid = 0;
  std::uint32_t number = 0;
  std::string title;
  std::string application;
  Rect frame;
  std::uint32_t colour = 0;  // the application's, 0xRRGGBB
  bool fullScreen = false;
  // The front application's frontmost window: its buttons are lit.
  bool key = false;
  // Its application's frontmost window, which shows what the application received.
  bool showsInput = false;
  // The items it shows selected (a file browser's window).
  std::vector<std::string> selection;

  friend bool operator==(const SceneWindow&, const SceneWindow&) = default;
};

// One application in the dock.
struct SceneDockItem {
  std::int32_t pid = 0;
  std::string name;
  std::string bundle;

  friend bool operator==(const SceneDockItem&, const SceneDockItem&) = default;
};

// Whether the system's menu bar and dock show. Over a full-screen window they hide, as the
// system hides them, until the pointer reaches their edge of the display.
struct SystemBars {
  bool menuBar = true;
  bool dock = true;
  friend bool operator==(const SystemBars&, const SystemBars&) = default;
};

// What the simulated main display shows at one moment, read from the world under one hold of
// its lock: the menu bar, the windows on screen, the dock, and what each application received.
struct DesktopScene {
  Rect display;  // the main display, top-left coordinates (its origin is the world's origin)
  double menuBarHeight = 24;
  double dockHeight = 0;  // the room the dock leaves below the visible frame
  std::string frontApplication;
  std::vector<std::string> menuTitles;  // the front application's menus, left to right
  std::vector<SceneWindow> windows;     // back to front, as they are painted
  std::vector<SceneDockItem> dock;      // the regular applications that run, in launch order
  std::map<std::int32_t, std::vector<ReceivedLine>> received;  // by pid, for windows that show it
  // A full-screen window is in front: the display shows a full-screen Space, or its frontmost
  // window is in full screen.
  bool fullScreenInFront = false;
  // What shows of the menu bar and the dock (see revealBars).
  SystemBars bars;

  friend bool operator==(const DesktopScene&, const DesktopScene&) = default;
};

// Reads what the world's main display shows now, with the bars a full-screen window leaves.
DesktopScene readScene(SimDesktop& desktop);

// The bars with the pointer at `pointer` (none: off the display), given what showed before:
// over a full-screen window a bar appears when the pointer touches its edge of the display and
// stays while the pointer is over it; otherwise both show.
SystemBars revealBars(const DesktopScene& scene, std::optional<Point> pointer, SystemBars before);

// Where the menu bar and the dock's plate and icons are (world points, top-left coordinates),
// as they are drawn and hit. No plate without room for it or without applications in it.
Rect menuBarFrame(const DesktopScene& scene);
struct DockLayout {
  Rect plate;
  std::vector<Rect> icons;  // one per item of the scene's dock, in its order
};
std::optional<DockLayout> dockLayout(const DesktopScene& scene);

// A window's title bar, with its buttons at the left: at the top of the window, or for a
// full-screen window just below the menu bar while the pointer has that brought back; none
// otherwise.
std::optional<Rect> titleBarFrame(const DesktopScene& scene, const SceneWindow& window);
// The three buttons of a title bar, left to right, and where each takes its clicks.
enum class WindowButton { close, minimize, fullScreen };
struct WindowButtonPlace {
  WindowButton button = WindowButton::close;
  Point centre;
  double radius = 0;
  Rect hitFrame;  // a little larger than the button drawn, as on the system
};
std::vector<WindowButtonPlace> windowButtons(const Rect& titleBar);
// Whether the button does something: a full-screen window cannot be minimized.
bool buttonEnabled(const SceneWindow& window, WindowButton button);

// What a point of the display shows on top: the menu bar, the dock (an icon of it or its plate),
// a window's button, a window or the desktop, taken in the reverse of the order they are
// painted, so that what is drawn there is what a click there reaches.
struct SceneHit {
  enum class Kind { desktop, window, windowButton, menuBar, dock, dockIcon };
  Kind kind = Kind::desktop;
  std::optional<SceneWindow> window{};      // for a window and its button
  std::optional<WindowButton> button{};     // for a window's button
  std::optional<SceneDockItem> dockItem{};  // for a dock icon
};
SceneHit hitAt(const DesktopScene& scene, Point location);

// The frontmost window at a point of the world (top-left coordinates); none over the desktop,
// the menu bar or the dock.
std::optional<SceneWindow> windowAt(const DesktopScene& scene, Point location);

// What an application received, as lines its window shows: the text typed (deletes applied, the
// last 80 characters), the last shortcuts, the last paste, scroll and click, and the faults of the
// stream it got. Empty when it received nothing.
std::vector<ReceivedLine> receivedLines(const SimReceivedInput& input,
                                        const std::vector<SimPaste>& pastes);

// A key stroke as a Mac menu shows it: "⌃⌥⇧⌘" then the key ("⌘C", "⌃←", "⌥F4").
std::string strokeText(std::uint16_t key, std::uint64_t modifierFlags);

}  // namespace tarnwick
