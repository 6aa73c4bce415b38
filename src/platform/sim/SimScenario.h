#pragma once

#include <stdexcept>
#include <string>

namespace tarnwick {

class SimDesktop;

// A scenario file describes a world in JSON: displays, applications with their windows, input
// devices, the pointer and the permissions. See docs/simulated-desktop.md for the format.
struct ScenarioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace SimScenario {

// Adds what the scenario describes to `desktop`. Throws ScenarioError naming the offending
// member when the text is not a valid scenario; the desktop may then hold part of it.
void load(SimDesktop& desktop, const std::string& json);
void loadFile(SimDesktop& desktop, const std::string& path);

}  // namespace SimScenario
}  // namespace tarnwick
