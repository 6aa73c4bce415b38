#pragma once

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "platform/ManualScheduler.h"
#include "platform/sim/SimTypes.h"

namespace tarnwick::test_support {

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
