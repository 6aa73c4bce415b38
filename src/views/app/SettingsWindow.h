#pragma once

#include <QWidget>

#include "views/kit/ApplicationIcons.h"

class QAction;

namespace tarnwick {

class AppModel;
class ContentView;

// The settings window: "Tarnwick", 966 by 696 points at first, never smaller than its content
// allows, showing the settings content. It carries the program's "Preferences…" command
// (Command+",", Control+"," here). It is the one window of the scene "workspace": closing it
// ends only the window.
class SettingsWindow : public QWidget {
 public:
  static constexpr const char* kIdentifier = "workspace";
  static constexpr const char* kTitle = "Tarnwick";
  static constexpr QSize kDefaultSize{966, 696};

  // `preferences` is the program's "Preferences…" command, which the window carries (the caller
  // keeps it); `icons` the program's application icons, for the pages that show applications.
  SettingsWindow(AppModel& model, QAction* preferences, ApplicationIcons icons = {},
                 QWidget* parent = nullptr);

  ContentView* content() const { return content_; }

 private:
  ContentView* content_;
};

}  // namespace tarnwick
