#pragma once

// The settings window over the real settings file: the world's model on a FileUserDefaults in a
// folder of its own, whose writes a test can make fail with the fault library; time is virtual.

#include <QPoint>
#include <QSize>
#include <memory>

#include "settings/SettingsWorld.h"
#include "support/TemporaryFolder.h"
#include "views/app/SettingsWindow.h"

namespace tarnwick {

class FileUserDefaults;

class WindowOnSettingsFile {
 public:
  explicit WindowOnSettingsFile(const char* scenario);
  ~WindowOnSettingsFile();
  WindowOnSettingsFile(const WindowOnSettingsFile&) = delete;
  WindowOnSettingsFile& operator=(const WindowOnSettingsFile&) = delete;

  // Opens the window on a page, at a size, and lets it settle.
  void open(Section page, QSize size = SettingsWindow::kDefaultSize);
  // What is due on every queue, then the event loop's turns until the layouts have settled.
  void settle();
  // A click at a point of the window, where the pointer then rests; what it posts is run.
  void clickAt(QPoint at);
  QPoint centreOf(const QWidget& widget) const;

 private:
  test_support::TemporaryFolder folder_{"window-on-settings-file"};

 public:
  SettingsWorld world;

 private:
  std::unique_ptr<FileUserDefaults> defaults_;

 public:
  std::unique_ptr<SettingsWindow> window;
};

}  // namespace tarnwick
