#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/sim/SimObjects.h"
#include "platform/sim/SimTypes.h"
#include "platform/sim/SimWindowStack.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// What a change of one window did: whether it changed the window, and whether a display now
// shows another Space (which the workspace's observers hear of).
struct SimWindowChange {
  bool changed = false;
  bool spaceShown = false;
};

// What the world shows: its displays with their Spaces, its applications with their windows and
// menus, how their windows are stacked, and which application is in front. Guarded by the world's
// lock; the overloads that take a `const SimLocked&` are for callers that hold it. Changes here
// tell no observer: the world's owner tells them (SimSceneChanges).
class SimScene {
 public:
  explicit SimScene(SimWorldLock& lock) : lock_(lock), applications_(lock) {}
  SimScene(const SimScene&) = delete;
  SimScene& operator=(const SimScene&) = delete;

  void addDisplay(SimDisplay display);
  std::vector<SimDisplay> displays() const;
  const std::vector<SimDisplay>& displays(const SimLocked&) const { return displays_; }
  // False when the display has no such Space.
  bool showSpace(const SimLocked& locked, std::uint32_t displayID, std::uint64_t spaceID);
  // Shows the first of the window's Spaces that a display has, when no display shows one; false
  // when nothing changed.
  bool showWindowSpace(const SimLocked& locked, std::int32_t pid, std::uint32_t number);

  // Full screen as the system makes it (SimSceneFullScreen.cpp). Entering covers the window's
  // display from a full-screen Space of its own, made right after the desktop it was on and
  // shown, and keeps its frame and Spaces; leaving gives them back (without them, as for a world
  // that starts on a full-screen Space, its display's usable area and the desktop its display is
  // at), and the full-screen Space goes, its display showing that desktop again if it showed it.
  SimWindowChange setFullScreen(const SimLocked& locked, std::int32_t pid, std::uint32_t number,
                                bool fullScreen);
  // Takes the window away; a full-screen Space of its own goes with it.
  SimWindowChange closeWindow(const SimLocked& locked, std::int32_t pid, std::uint32_t number);

  void addApplication(const SimLocked& locked, SimApplication application) {
    applications_.add(locked, std::move(application));
  }
  std::vector<SimApplication> applications() const;
  std::optional<SimApplication> application(std::int32_t pid) const;
  const SimApplication* application(const SimLocked& locked, std::int32_t pid) const {
    return applications_.find(locked, pid);
  }
  // Visits the applications in the order they were added, without copying them.
  template <typename Visit>
  void forEachApplication(const SimLocked& locked, Visit visit) const {
    applications_.forEach(locked, visit);
  }
  // See SimObjects::update.
  bool updateApplication(std::int32_t pid, const std::function<void(SimApplication&)>& change) {
    return applications_.update(pid, change);
  }

  std::optional<std::int32_t> frontApplication() const;
  std::optional<std::int32_t> frontApplication(const SimLocked&) const { return front_; }
  // False when it was in front already. Moves no window: see bringForward.
  bool setFrontApplication(const SimLocked& locked, std::optional<std::int32_t> pid);
  // The application's frontmost window that shows (not minimized, on a Space shown now), the
  // one that is key while the application is in front; none when it shows none.
  const SimWindow* frontWindow(const SimLocked& locked, std::int32_t pid) const;
  // The application of the frontmost window that can be seen at the normal level, of those that
  // may become active; none when no such window shows.
  std::optional<std::int32_t> applicationInFront(const SimLocked& locked) const;

  // The windows of the applications that have not quit, in the window server's stacking order,
  // front to back (see SimWindowStack).
  std::vector<SimStackedWindow> stackingOrder(const SimLocked& locked) const;
  // Brings the application's windows to the top of the stack, as its activation does; the
  // other applications' windows keep their order.
  void bringForward(const SimLocked& locked, std::int32_t pid, SimActivation windows);
  // Brings one window to the top of the stack, as ordering it front does; its application then
  // puts it before its other windows (see SimWindowStack::raise). Only the key window's own
  // application orders a window in front of the key window: another application's window goes
  // just behind it.
  void raiseWindow(const SimLocked& locked, std::int32_t pid, std::uint32_t number);
  // Forgets how the windows were arranged: the front application's first, then the others in
  // the order they were added.
  void restackAsBuilt(const SimLocked& locked);

 private:
  std::vector<const SimApplication*> applicationsInOrder(const SimLocked& locked) const;
  void bringForward(const SimLocked& locked, std::int32_t pid, std::size_t count);
  // The application's frontmost window that shows, or the end of its windows.
  std::vector<SimWindow>::const_iterator firstShown(const SimApplication& app) const;
  // How many of the application's windows come forward with its frontmost one that shows.
  std::size_t upToFrontWindow(const SimApplication& app) const;
  // Shows a Space of the display, noting the desktop it leaves for a full-screen Space.
  void show(const SimLocked& locked, SimDisplay& display, std::uint64_t space);
  // Removes the full-screen Spaces the window is on; a display that showed one shows the first
  // of `destination` it has, else the desktop it was at. Whether a display shows another Space.
  bool removeFullScreenSpaces(const SimLocked& locked, const SimWindow& window,
                              const std::vector<std::uint64_t>& destination);

  SimWorldLock& lock_;
  std::vector<SimDisplay> displays_;
  SimObjects<SimApplication, &SimApplication::pid> applications_;
  SimWindowStack stack_;
  std::optional<std::int32_t> front_;
};

// How raising a minimized window leaves it.
enum class SimMinimized { stays, restored };

// The changes of the scene that its observers hear of (the workspace's notifications, the
// focused window's accessibility notifications). The components that make such changes get this
// rather than the whole world; its owner serves it.
class SimSceneChanges {
 public:
  // `change` runs outside the world's lock and may read or change the world itself (see
  // SimObjects::update). False when there is none with that pid.
  virtual bool updateApplication(std::int32_t pid,
                                 const std::function<void(SimApplication&)>& change) = 0;
  // Makes the application the front one and brings its windows forward, all of them or its
  // frontmost one; none: no application is in front.
  virtual void setFrontApplication(std::optional<std::int32_t> pid, SimActivation windows) = 0;
  // Orders the window front: before its application's other windows and above every other
  // window but another application's key window, without activating its application. False
  // when the application has no such window.
  virtual bool raiseWindow(std::int32_t pid, std::uint32_t number, SimMinimized minimized) = 0;
  // See SimScene::showWindowSpace.
  virtual bool showWindowSpace(std::int32_t pid, std::uint32_t number) = 0;
  // The world's window operations, whoever asks for them (accessibility, a window's buttons):
  // see SimDesktop.
  virtual bool closeWindow(std::int32_t pid, std::uint32_t number) = 0;
  virtual bool minimizeWindow(std::int32_t pid, std::uint32_t number) = 0;
  virtual bool setFullScreen(std::int32_t pid, std::uint32_t number, bool fullScreen) = 0;

 protected:
  SimSceneChanges() = default;
  ~SimSceneChanges() = default;
  SimSceneChanges(const SimSceneChanges&) = delete;
  SimSceneChanges& operator=(const SimSceneChanges&) = delete;
};

}  // namespace tarnwick
