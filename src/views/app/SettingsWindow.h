#pragma once

#include <QWidget>
#include <functional>

namespace tarnwick {

class AppModel;
class ContentView;

// The settings window: "Tarnwick", 966 by 696 points at first, never smaller than its content
// allows, showing the settings content. Command+"," (Control+"," here) runs the preferences
// command. It is the one window of the scene "workspace": closing it ends only the window.
class SettingsWindow : public QWidget {
 public:
  static constexpr const char* kIdentifier = "workspace";
  static constexpr const char* kTitle = "Tarnwick";
  static constexpr QSize kDefaultSize{966, 696};

  // `preferences` runs the window's "Preferences…" command.
  SettingsWindow(AppModel& model, std::function<void()> preferences, QWidget* parent = nullptr);

  ContentView* content() const { return content_; }

 private:
  ContentView* content_;
};

}  // namespace tarnwick
