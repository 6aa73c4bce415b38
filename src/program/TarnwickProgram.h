#pragma once

// The whole program as the entry point runs it: the real scheduler, the simulated desktop, this
// machine's services standing in for the world's own, the program on top and the desktop window
// that stands in for the Mac's screen. The entry point and the whole-program tests build it the
// same way.

#include <memory>
#include <string>

#include "platform/defaults/FileUserDefaults.h"
#include "platform/qt/QtApplicationChooser.h"
#include "platform/qt/QtFileLocations.h"
#include "platform/qt/QtImages.h"
#include "platform/qt/QtLifecycle.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {

class DesktopWindow;
class SimApplicationIcons;
class SingleInstance;
class TarnwickApp;
class TarnwickScenes;

// The files the program carries.
struct ProgramFiles {
  std::string scenario;       // the simulated desktop the program starts on
  std::string privacyPolicy;  // the page the privacy link opens; no link when it is missing
};

// Main thread only, inside a running QApplication. Its members are declared in the order the
// program is built, so they go in the reverse one: the window, the program, the world, the
// scheduler; the queues end before any of them (see shutDown).
class TarnwickProgram {
 public:
  // The user defaults' domain: its file in the user's configuration folder holds the settings.
  static constexpr const char* kDomain = "app.tarnwick.mac";

  // Builds the world from `files.scenario` and the program on it; throws ScenarioError when the
  // scenario cannot be read.
  explicit TarnwickProgram(const ProgramFiles& files);
  ~TarnwickProgram();
  TarnwickProgram(const TarnwickProgram&) = delete;
  TarnwickProgram& operator=(const TarnwickProgram&) = delete;

  // Shows the stand-in for the Mac's screen and the program's own windows over it.
  void launch();

  // What a later start of the program asks of this one: its settings window comes forward.
  void comeForward();

  // This is the program for its home: later starts hand over to it through `instance`, and where
  // `instance` could not keep other copies off the settings file, the Overview says so.
  void answerStarts(SingleInstance& instance);

  // Once the event loop has ended: queued work stops before the program and the world it uses go.
  // The destructor does it too, for a program that never ran its loop to the end.
  void shutDown();

  QtScheduler& scheduler() { return scheduler_; }
  SimDesktop& desktop() { return *desktop_; }
  ScreenMapping& mapping() { return mapping_; }
  TarnwickApp& app() { return *app_; }
  TarnwickScenes& scenes() { return *scenes_; }
  DesktopWindow& desktopWindow() { return *desktopWindow_; }
  FileUserDefaults& defaults() { return defaults_; }

 private:
  QtScheduler scheduler_;
  std::unique_ptr<SimDesktop> desktop_;  // made with its scenario loaded
  FileUserDefaults defaults_;
  QtLifecycle lifecycle_;
  QtPasteboard pasteboard_;
  QtImages images_;
  QtFileLocations files_;
  QtApplicationChooser chooser_;
  ScreenMapping mapping_;
  std::unique_ptr<SimApplicationIcons> icons_;
  std::unique_ptr<TarnwickApp> app_;
  std::unique_ptr<TarnwickScenes> scenes_;
  std::unique_ptr<DesktopWindow> desktopWindow_;
};

}  // namespace tarnwick
