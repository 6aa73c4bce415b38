#pragma once

#include <QWidget>

#include "views/kit/ApplicationIcons.h"

class QMenu;

namespace tarnwick {

class AppModel;
class ContentView;

// The settings window: "Tarnwick", 966 by 696 points at first, never smaller than its content
// allows, showing the settings content. It carries the commands of the program's application
// menu ("Preferences…", "Quit Tarnwick"), so their shortcuts work in it. It is the one window of
// the scene "workspace": closing it ends only the window.
class SettingsWindow : public QWidget {
 public:
  static constexpr const char* kIdentifier = "workspace";
  static constexpr const char* kTitle = "Tarnwick";
  static constexpr QSize kDefaultSize{966, 696};

  // `applicationMenu` holds the program's commands, which the window carries (the caller keeps
  // the menu); `icons` the program's application icons, for the pages that show applications.
  SettingsWindow(AppModel& model, QMenu* applicationMenu, ApplicationIcons icons = {},
                 QWidget* parent = nullptr);

  ContentView* content() const { return content_; }

 private:
  ContentView* content_;
};

}  // namespace tarnwick
