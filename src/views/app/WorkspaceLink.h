#pragma once

#include <functional>

class QWidget;

namespace tarnwick {

class AppModel;

// The action that brings the settings window forward: "Open Tarnwick" in the menu-bar menu, and
// with `preferences` the "Preferences…" command, which first selects the preferences page.
struct WorkspaceLink {
  AppModel& model;
  // The settings window the program has open, shown or not; none once it is gone.
  std::function<QWidget*()> existingWindow;
  // Opens a new window of the scene "workspace".
  std::function<QWidget*()> openWindow;
  bool preferences = false;

  // Selects Preferences when asked; then the settings window comes back from the Dock when
  // minimized, takes the keyboard and comes to the front; without one a new window opens.
  void activate() const;
};

}  // namespace tarnwick
