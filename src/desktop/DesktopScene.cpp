#include "desktop/DesktopScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "desktop/DesktopText.h"
#include "platform/EventFlags.h"
#include "platform/KeyLayout.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimScreenCapture.h"
#include "platform/sim/SimSpaces.h"

namespace tarnwick {

namespace {

constexpr std::size_t kTypedShown = 80;
constexpr std::size_t kKeysShown = 6;
constexpr double kDefaultMenuBar = 24;
// Within this many points of the display's top or bottom edge the pointer reveals a bar that a
// full-screen window hides.
constexpr double kRevealingEdge = 2;
// The dock: its icons at most this big, this far apart and from the plate's edges; no dock in
// less room than the smallest.
constexpr double kDockTile = 56;
constexpr double kDockGap = 8;
constexpr double kSmallestDock = 30;
// A window's title bar, and its buttons: their size, the first one's centre from the bar's left
// edge, the distance between centres, and the square around each that takes its clicks.
constexpr double kSceneTitleBar = 28;
constexpr double kButtonRadius = 6;
constexpr double kFirstButton = 16;
constexpr double kButtonStep = 20;
constexpr double kButtonHit = 16;

// Whether the main display shows one of its full-screen Spaces.
bool showsFullScreenSpace(const std::vector<SimDisplay>& displays) {
  if (displays.empty()) return false;
  const SimDisplay& main = displays.front();
  const std::uint64_t shown = SimSpaces::shownSpace(main);
  return std::any_of(
      main.spaces.begin(), main.spaces.end(),
      [shown](const SimDisplay::Space& space) { return space.id == shown && space.fullScreen; });
}

// Names of the keys that type nothing, as the platform's menus show them.
constexpr std::array<std::pair<std::uint16_t, const char*>, 40> kKeyNames{{
    {36, "↩"},    {76, "⌤"},    {48, "⇥"},     {49, "Space"}, {51, "⌫"},    {117, "⌦"},
    {53, "⎋"},    {123, "←"},   {124, "→"},    {125, "↓"},    {126, "↑"},   {115, "↖"},
    {119, "↘"},   {116, "⇞"},   {121, "⇟"},    {114, "Help"}, {71, "⌧"},    {57, "⇪"},
    {122, "F1"},  {120, "F2"},  {99, "F3"},    {118, "F4"},   {96, "F5"},   {97, "F6"},
    {98, "F7"},   {100, "F8"},  {101, "F9"},   {109, "F10"},  {103, "F11"}, {111, "F12"},
    {105, "F13"}, {107, "F14"}, {113, "F15"},  {106, "F16"},  {64, "F17"},  {79, "F18"},
    {80, "F19"},  {90, "F20"},  {110, "Menu"}, {10, "§"},
}};

std::string keyName(std::uint16_t key) {
  for (const auto& [code, name] : kKeyNames) {
    if (code == key) return name;
  }
  std::string text = usAnsiCharacters(key, 0);
  if (text.size() == 1 && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  if (text.empty() || static_cast<unsigned char>(text[0]) < 0x20)
    return "Key " + std::to_string(key);
  return text;
}

// The last `count` characters of UTF-8 text, never cutting one in two.
std::string lastCharacters(const std::string& text, std::size_t count) {
  std::size_t start = text.size();
  for (std::size_t seen = 0; start > 0 && seen < count; ++seen) {
    do {
      --start;
    } while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
  }
  return (start > 0 ? "…" : "") + text.substr(start);
}

// Whether a key down typed a character (which the typed text shows) rather than a command.
bool typesText(const SimKeyStroke& stroke) {
  constexpr std::uint64_t kCommandModifiers = EventFlag::command | EventFlag::control |
                                              EventFlag::option;
  if (stroke.modifiers & kCommandModifiers) return false;
  const std::string text = usAnsiCharacters(stroke.key, stroke.modifiers);
  if (text.empty()) return false;
  const auto first = static_cast<unsigned char>(text[0]);
  // Control characters and the private-use characters (U+F700...) of function and arrow keys.
  const bool privateUse = text.size() == 3 && first == 0xEF &&
                          (static_cast<unsigned char>(text[1]) & 0xFC) == 0x9C;
  return first >= 0x20 && first != 0x7F && !privateUse;
}

std::string plural(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string scrollText(const SimScroll& scroll) {
  std::vector<std::string> parts;
  const bool continuous = scroll.continuous || (scroll.lines == 0 && scroll.horizontalLines == 0);
  const std::int64_t vertical = continuous ? scroll.points : scroll.lines;
  const std::int64_t horizontal = continuous ? scroll.horizontalPoints : scroll.horizontalLines;
  const char* one = continuous ? "point" : "line";
  const char* many = continuous ? "points" : "lines";
  // Positive deltas scroll up and left, as the events carry them.
  if (vertical != 0)
    parts.push_back(plural(std::abs(vertical), one, many) + (vertical > 0 ? " up" : " down"));
  if (horizontal != 0)
    parts.push_back(plural(std::abs(horizontal), one, many) +
                    (horizontal > 0 ? " left" : " right"));
  if (parts.empty()) return "no movement";
  return parts.size() == 1 ? parts[0] : parts[0] + ", " + parts[1];
}

std::string buttonName(std::int64_t button) {
  switch (button) {
    case 0: return "Left button";
    case 1: return "Right button";
    case 2: return "Middle button";
    default: return "Button " + std::to_string(button + 1);
  }
}

std::string oneLine(std::string text) {
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += ' ';
      line += "⏎ ";
    } else {
      line += c;
    }
  }
  return line;
}

std::string roundedPoint(Point point) {
  return std::to_string(std::lround(point.x)) + ", " + std::to_string(std::lround(point.y));
}

}  // namespace

std::string strokeText(std::uint16_t key, std::uint64_t modifierFlags) {
  std::string text;
  if (modifierFlags & EventFlag::control) text += "⌃";
  if (modifierFlags & EventFlag::option) text += "⌥";
  if (modifierFlags & EventFlag::shift) text += "⇧";
  if (modifierFlags & EventFlag::command) text += "⌘";
  return text + keyName(key);
}

std::vector<ReceivedLine> receivedLines(const SimReceivedInput& input,
                                        const std::vector<SimPaste>& pastes) {
  std::vector<ReceivedLine> lines;
  if (!input.typed.empty()) lines.push_back({"Typed", lastCharacters(input.typed, kTypedShown)});

  // Key strokes that typed nothing: shortcuts, and keys such as arrows, Return or Escape.
  std::vector<std::string> keys;
  for (auto stroke = input.keyDowns.rbegin();
       stroke != input.keyDowns.rend() && keys.size() < kKeysShown; ++stroke) {
    if (stroke->repeat || typesText(*stroke)) continue;
    keys.push_back(strokeText(stroke->key, stroke->modifiers));
  }
  if (!keys.empty()) {
    std::string value;
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
      value += (value.empty() ? "" : "  ") + *key;
    lines.push_back({"Keys", value});
  }

  if (!pastes.empty()) {
    const std::string& text = pastes.back().text;
    // A paste may be megabytes: only a line's worth of it is ever shown.
    lines.push_back(
        {"Pasted", text.empty() ? "nothing (the clipboard had no text)" : oneLine(utf8Head(text))});
  }
  if (!input.scrolls.empty()) {
    std::string value = scrollText(input.scrolls.back());
    if (input.scrolls.size() > 1)
      value += " (" + plural(static_cast<std::int64_t>(input.scrolls.size()), "scroll", "scrolls") +
               ")";
    lines.push_back({"Scrolled", value});
  }
  if (!input.clicks.empty()) {
    const SimClick& click = input.clicks.back();
    lines.push_back({"Clicked", buttonName(click.button) + " at " + roundedPoint(click.location)});
  }
  if (!input.faults.empty()) {
    std::string value = input.faults.back();
    if (input.faults.size() > 1) value += " (" + std::to_string(input.faults.size()) + " in all)";
    lines.push_back({"Faults", value});
  }
  return lines;
}

DesktopScene readScene(SimDesktop& desktop) {
  DesktopScene scene;
  std::vector<std::int32_t> showingInput;
  {
    const auto locked = desktop.lock();
    const auto& displays = desktop.displays(locked);
    if (!displays.empty()) {
      const SimDisplay& main = displays.front();
      scene.display = Rect{{0, 0}, main.frame.size};
      // The visible frame leaves the menu bar above it and the dock below (bottom-left
      // coordinates).
      const double above = main.frame.maxY() - main.visibleFrame.maxY();
      scene.menuBarHeight = above >= 20 ? above : kDefaultMenuBar;
      scene.dockHeight = std::max(0.0, main.visibleFrame.minY() - main.frame.minY());
    }
    const std::optional<std::int32_t> front = desktop.frontApplication(locked);
    if (front) {
      if (const SimApplication* app = desktop.application(locked, *front)) {
        scene.frontApplication = utf8Head(app->name);
        for (const SimMenu& menu : app->menus) scene.menuTitles.push_back(utf8Head(menu.title));
      }
    }
    // In the window server's stacking order, front to back.
    std::vector<SceneWindow> frontToBack;
    for (const SimStackedWindow& stacked : desktop.stackingOrder(locked)) {
      const SimApplication& app = *stacked.app;
      const SimWindow& window = *stacked.window;
      if (window.layer < 0 || !SimSpaces::isOnScreen(window, app, displays)) continue;
      // An application's windows come in its own order: the first met is its frontmost.
      const bool first = std::find(showingInput.begin(), showingInput.end(), app.pid) ==
                         showingInput.end();
      frontToBack.push_back({.pid = app.pid,
                             .number = window.number,
                             .title = utf8Head(window.title),
                             .application = utf8Head(app.name),
                             .frame = window.frame,
                             .colour = SimScreenCapture::colourFor(app.bundleIdentifier),
                             .fullScreen = window.fullScreen,
                             .key = first && front == app.pid,
                             .showsInput = first,
                             .selection = {}});
      for (const std::string& item : window.selection)
        frontToBack.back().selection.push_back(utf8Head(item));
      if (first) showingInput.push_back(app.pid);
    }
    desktop.forEachApplication(locked, [&](const SimApplication& app) {
      if (!app.terminated && app.policy == ActivationPolicy::regular)
        scene.dock.push_back({app.pid, utf8Head(app.name), app.bundleIdentifier});
    });
    scene.windows.assign(frontToBack.rbegin(), frontToBack.rend());
    scene.fullScreenInFront = showsFullScreenSpace(displays);
    for (const SceneWindow& window : frontToBack) {
      if (window.frame.intersection(scene.display).isEmpty()) continue;
      scene.fullScreenInFront = scene.fullScreenInFront || window.fullScreen;
      break;
    }
    scene.bars = revealBars(scene, std::nullopt, {});
  }
  for (std::int32_t pid : showingInput) {
    // Only the last paste's text is shown: its items, which may be megabytes, stay in the world.
    std::vector<SimPaste> pastes;
    if (auto text = desktop.pasteboard().pastedText(pid))
      pastes.push_back({.pid = pid, .text = utf8Head(*text)});
    auto lines = receivedLines(desktop.eventTaps().received(pid), pastes);
    if (!lines.empty()) scene.received.emplace(pid, std::move(lines));
  }
  return scene;
}

SystemBars revealBars(const DesktopScene& scene, std::optional<Point> pointer, SystemBars before) {
  if (!scene.fullScreenInFront) return {};
  SystemBars bars{.menuBar = false, .dock = false};
  if (!pointer) return bars;
  const double top = scene.display.minY();
  const double bottom = scene.display.maxY();
  // The menu bar brings down a full-screen window's title bar, and stays while the pointer is
  // over either, so that the window's buttons can be reached.
  const bool titleBarBelow = std::any_of(
      scene.windows.begin(), scene.windows.end(),
      [](const SceneWindow& window) { return window.fullScreen; });
  const double stays = scene.menuBarHeight + (titleBarBelow ? kSceneTitleBar : 0);
  bars.menuBar = pointer->y < top + kRevealingEdge || (before.menuBar && pointer->y < top + stays);
  const auto dock = dockLayout(scene);
  bars.dock = dock && (pointer->y >= bottom - kRevealingEdge ||
                       (before.dock && pointer->y >= dock->plate.minY()));
  return bars;
}

Rect menuBarFrame(const DesktopScene& scene) {
  return Rect{scene.display.origin, {scene.display.size.width, scene.menuBarHeight}};
}

std::optional<DockLayout> dockLayout(const DesktopScene& scene) {
  if (scene.dockHeight < kSmallestDock || scene.dock.empty()) return std::nullopt;
  const double tile = std::min(kDockTile, scene.dockHeight - 18);
  const auto count = static_cast<double>(scene.dock.size());
  const double width = count * tile + (count + 1) * kDockGap;
  DockLayout layout;
  layout.plate = Rect{{scene.display.minX() + (scene.display.size.width - width) / 2,
                       scene.display.maxY() - tile - 2 * kDockGap - 2},
                      {width, tile + 2 * kDockGap}};
  double x = layout.plate.minX() + kDockGap;
  for (std::size_t i = 0; i < scene.dock.size(); ++i, x += tile + kDockGap)
    layout.icons.push_back(Rect{{x, layout.plate.minY() + kDockGap}, {tile, tile}});
  return layout;
}

std::optional<Rect> titleBarFrame(const DesktopScene& scene, const SceneWindow& window) {
  if (!window.fullScreen) return Rect{window.frame.origin, {window.frame.size.width, kSceneTitleBar}};
  // The system brings a full-screen window's title bar down with the menu bar.
  if (!scene.bars.menuBar) return std::nullopt;
  const Rect bar = menuBarFrame(scene);
  return Rect{{window.frame.minX(), bar.maxY()}, {window.frame.size.width, kSceneTitleBar}};
}

std::vector<WindowButtonPlace> windowButtons(const Rect& titleBar) {
  std::vector<WindowButtonPlace> places;
  const WindowButton order[] = {WindowButton::close, WindowButton::minimize,
                                WindowButton::fullScreen};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    const Point centre{titleBar.minX() + kFirstButton + static_cast<double>(i) * kButtonStep,
                       titleBar.midY()};
    places.push_back({.button = order[i],
                      .centre = centre,
                      .radius = kButtonRadius,
                      .hitFrame = Rect{{centre.x - kButtonHit / 2, centre.y - kButtonHit / 2},
                                       {kButtonHit, kButtonHit}}});
  }
  return places;
}

bool buttonEnabled(const SceneWindow& window, WindowButton button) {
  return !(window.fullScreen && button == WindowButton::minimize);
}

SceneHit hitAt(const DesktopScene& scene, Point location) {
  // The bars are painted over the windows: they take their clicks first.
  if (scene.bars.menuBar && menuBarFrame(scene).contains(location))
    return {.kind = SceneHit::Kind::menuBar};
  if (const auto dock = dockLayout(scene);
      scene.bars.dock && dock && dock->plate.contains(location)) {
    for (std::size_t i = 0; i < dock->icons.size(); ++i) {
      if (dock->icons[i].contains(location))
        return {.kind = SceneHit::Kind::dockIcon, .dockItem = scene.dock[i]};
    }
    return {.kind = SceneHit::Kind::dock};
  }
  for (auto window = scene.windows.rbegin(); window != scene.windows.rend(); ++window) {
    if (!window->frame.contains(location)) continue;
    if (const auto bar = titleBarFrame(scene, *window); bar && bar->contains(location)) {
      for (const WindowButtonPlace& place : windowButtons(*bar)) {
        if (place.hitFrame.contains(location))
          return {.kind = SceneHit::Kind::windowButton, .window = *window, .button = place.button};
      }
    }
    return {.kind = SceneHit::Kind::window, .window = *window};
  }
  return {};
}

std::optional<SceneWindow> windowAt(const DesktopScene& scene, Point location) {
  return hitAt(scene, location).window;
}

}  // namespace tarnwick
