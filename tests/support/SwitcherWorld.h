#pragma once

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimTypes.h"

namespace tarnwick::test_support {

// One display showing desktop 11 of 11 and 12 (1440 by 900, 875 usable); the pointer on it.
// The editor, in front: Notes (focused), Draft, Old (minimized); a Window menu. The viewer: Photo.
// Mail: Inbox on desktop 12, no Window menu, so reaching it needs the window server.
inline constexpr const char* kSwitcherWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 0, 1440, 875],
                "spaces": [{"id": 11}, {"id": 12}]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Draft", "frame": [150, 150, 600, 400]},
       {"number": 102, "title": "Old", "frame": [200, 200, 600, 400], "minimized": true}
     ],
     "menus": [{"title": "Window", "listsWindows": true}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
     "windows": [{"number": 200, "title": "Photo", "frame": [300, 300, 600, 400]}]},
    {"pid": 40, "bundle": "com.example.mail", "name": "Mail",
     "windows": [{"number": 400, "title": "Inbox", "frame": [400, 100, 700, 500], "spaces": [12]}]}
  ],
  "front": 10,
  "pointer": [720, 450],
  "permissions": {"screenRecording": true}
})";

// A window for a switcher test world, 600 by 400 points unless said otherwise.
inline SimWindow simWindow(std::uint32_t number, std::string title,
                           Rect frame = {{100, 100}, {600, 400}}) {
  SimWindow made;
  made.number = number;
  made.title = std::move(title);
  made.frame = frame;
  return made;
}

// A regular application named "com.example.<name in lower case>".
inline SimApplication simApplication(std::int32_t pid, std::string name,
                                     std::vector<SimWindow> windows = {}) {
  SimApplication made;
  made.pid = pid;
  made.name = std::move(name);
  made.bundleIdentifier = "com.example.";
  for (char c : made.name)
    made.bundleIdentifier += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  made.windows = std::move(windows);
  return made;
}

// A Window menu that lists the application's windows.
inline SimMenu windowMenu() {
  SimMenu menu;
  menu.title = "Window";
  menu.listsWindows = true;
  return menu;
}

// Runs `work` as a background task, where calls may wait on the clock, and lets it finish.
template <typename Work>
auto inBackground(ManualScheduler& scheduler, Work work) {
  std::optional<decltype(work())> result;
  scheduler.background().post([&] { result.emplace(work()); });
  scheduler.runUntilIdle();
  return std::move(result).value();
}

}  // namespace tarnwick::test_support
