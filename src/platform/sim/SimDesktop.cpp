/*
 * Ties the parts of one simulated world together and turns actions on it into a change of the
 * scene followed by word to the observers. The actions share a shape: take the world's lock,
 * change the scene, let the lock go, then tell the workspace's or the focus observers, whose
 * functions must not run under it. Larger actions are built from smaller ones: a click raises the
 * window and then activates its application, and closing or minimizing the key window may end in
 * an activation too.
 */
#include "platform/sim/SimDesktop.h"

#include <algorithm>

#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimEventSystem.h"
#include "platform/sim/SimFrameworkStrings.h"
#include "platform/sim/SimKernelState.h"
#include "platform/sim/SimLifecycle.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimPointerServices.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScreenCapture.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkspace.h"

namespace tarnwick {

// Members are built in the order the header declares them, whatever the order here. eventTaps_ and
// devices_ come after the components that take them, so the constructors of SimEventSystem and
// SimPointerServices may keep these references but must not use what they refer to yet.
SimDesktop::SimDesktop(Scheduler& scheduler)
    : world_(scheduler),
      events_(std::make_unique<SimEventSystem>(world_, eventState_, eventTaps_)),
      lifecycle_(std::make_unique<SimLifecycle>()),
      lifecycleInUse_(lifecycle_.get()),
      loginItems_(std::make_unique<SimLoginItems>(*world_.worldLock())),
      applicationBundles_(std::make_unique<SimApplicationBundles>(*world_.worldLock(), scene_)),
      applicationChooser_(std::make_unique<SimApplicationChooser>(*world_.worldLock())),
      applicationChooserInUse_(applicationChooser_.get()),
      pointerServices_(std::make_unique<SimPointerServices>(*world_.worldLock(), devices_)),
      kernel_(std::make_unique<SimKernelState>(*world_.worldLock())) {
  // SimSceneChanges is a private base, so the conversion has to be made here, inside the class;
  // make_unique given *this would try it from library code, where the base is not accessible.
  SimSceneChanges& changes = *this;
  accessibility_ = std::make_unique<SimAccessibility>(world_, scene_, changes, permissions_);
  screens_ = std::make_unique<SimScreens>(world_, scene_);
  process_ = std::make_unique<SimProcessInfo>(world_, scene_, changes);
  frameworkStrings_ = std::make_unique<SimFrameworkStrings>(*world_.worldLock());
  windowServer_ = std::make_unique<SimWindowServer>(world_, scene_, changes);
  workspace_ = std::make_unique<SimWorkspace>(world_, scene_, changes, *applicationBundles_);
  screenCapture_ = std::make_unique<SimScreenCapture>(world_, scene_, permissions_);
}

SimDesktop::~SimDesktop() {
  // Handles given out may outlive the world; from now on they find it gone.
  const auto locked = lock();
  // The lock is let go when this body ends, before the members are destroyed, so their destructors
  // can take it. A handle that checks worldAlive under the same lock sees the world either whole
  // or ended.
  world_.worldLock()->endWorld(locked);
}

// The in-use pointers are followed at the time of the call, so serveDefaultsFrom and its like must
// come before it to show in the result.
Platform SimDesktop::platform() {
  return Platform{
      .scheduler = world_.scheduler(),
      .events = *events_,
      .defaults = *defaultsInUse_,
      .lifecycle = *lifecycleInUse_,
      .loginItems = *loginItems_,
      .applicationBundles = *applicationBundles_,
      .applicationChooser = *applicationChooserInUse_,
      .accessibility = *accessibility_,
      .screens = *screens_,
      .process = *process_,
      .frameworkStrings = *frameworkStrings_,
      .pointerServices = *pointerServices_,
      .kernel = *kernel_,
      .deviceRegistry = deviceRegistry_,
      .hid = hid_,
      .eventTaps = eventTaps_,
      .permissions = permissionChecks_,
      .windowServer = *windowServer_,
      .workspace = *workspace_,
      .pasteboard = pasteboard_.served(),
      .images = *imagesInUse_,
      .files = *filesInUse_,
      .screenCapture = *screenCapture_,
  };
}

EventSystem& SimDesktop::events() { return *events_; }
SimLifecycle& SimDesktop::lifecycle() { return *lifecycle_; }
SimLoginItems& SimDesktop::loginItems() { return *loginItems_; }
SimApplicationBundles& SimDesktop::applicationBundles() { return *applicationBundles_; }
SimApplicationChooser& SimDesktop::applicationChooser() { return *applicationChooser_; }
SimAccessibility& SimDesktop::accessibility() { return *accessibility_; }
Screens& SimDesktop::screens() { return *screens_; }
SimProcessInfo& SimDesktop::process() { return *process_; }
SimFrameworkStrings& SimDesktop::frameworkStrings() { return *frameworkStrings_; }
SimWindowServer& SimDesktop::windowServer() { return *windowServer_; }
SimWorkspace& SimDesktop::workspace() { return *workspace_; }
SimScreenCapture& SimDesktop::screenCapture() { return *screenCapture_; }

bool SimDesktop::showSpace(std::uint32_t displayID, std::uint64_t spaceID) {
  {
    const auto locked = lock();
    if (!scene_.showSpace(locked, displayID, spaceID)) return false;
  }
  workspace_->notifySpaceChanged();
  return true;
}

bool SimDesktop::showWindowSpace(std::int32_t pid, std::uint32_t number) {
  {
    const auto locked = lock();
    if (!scene_.showWindowSpace(locked, pid, number)) return false;
  }
  workspace_->notifySpaceChanged();
  return true;
}

void SimDesktop::addApplication(SimApplication application) {
  // Described before the move below, which leaves the parameter without dependable contents.
  const RunningApplication launched = SimWorkspace::describe(application);
  {
    const auto locked = lock();
    scene_.addApplication(locked, std::move(application));
  }
  workspace_->notifyLaunched(launched);
}

bool SimDesktop::updateApplication(std::int32_t pid,
                                   const std::function<void(SimApplication&)>& change) {
  // Noted before the change, because focusMayHaveMoved is given the old focus and it could no
  // longer be asked for afterwards.
  const auto focused = accessibility_->focusedWindow(pid);
  if (!scene_.updateApplication(pid, change)) return false;
  accessibility_->focusMayHaveMoved(pid, focused);
  return true;
}

void SimDesktop::setFrontApplication(std::optional<std::int32_t> pid, SimActivation windows) {
  std::optional<RunningApplication> activated;
  {
    const auto locked = lock();
    // Activating the front application again still brings its windows forward.
    if (pid) scene_.bringForward(locked, *pid, windows);
    // False means the front application stays the same, so nobody is told, though bringForward may
    // have restacked the windows.
    if (!scene_.setFrontApplication(locked, pid)) return;
    // The pointer is good only under the lock, so a description is taken for the notice below.
    // With no pid there is nothing to announce.
    const SimApplication* app = pid ? scene_.application(locked, *pid) : nullptr;
    if (app) activated = SimWorkspace::describe(*app);
  }
  if (activated) workspace_->notifyActivated(*activated);
}

bool SimDesktop::raiseWindow(std::int32_t pid, std::uint32_t number, SimMinimized minimized) {
  {
    const auto locked = lock();
    const SimApplication* app = scene_.application(locked, pid);
    if (!app || std::none_of(app->windows.begin(), app->windows.end(),
                             [number](const SimWindow& w) { return w.number == number; })) {
      return false;
    }
    // The stack first: its application's order, changed below, then agrees with it.
    scene_.raiseWindow(locked, pid, number);
  }
  updateApplication(pid, [number, minimized](SimApplication& app) {
    auto it = std::find_if(app.windows.begin(), app.windows.end(),
                           [number](const SimWindow& w) { return w.number == number; });
    // The lock was let go after the check above, so the window may have gone in between; then
    // there is nothing to move.
    if (it == app.windows.end()) return;
    if (minimized == SimMinimized::restored) {
      it->minimized = false;
      it->onScreen = true;
    }
    // Moves this one window to the front and keeps the order of the rest: with windows 7, 8, 9 and
    // number 9, the list becomes 9, 7, 8; with number 8 it becomes 8, 7, 9.
    std::rotate(app.windows.begin(), it, it + 1);
  });
  return true;
}

void SimDesktop::restackAsBuilt() {
  const auto locked = lock();
  scene_.restackAsBuilt(locked);
}

bool SimDesktop::clickWindow(std::int32_t pid, std::uint32_t number) {
  // With `stays` a minimized window comes first in order but remains minimized. A failed raise
  // ends the click before the application is activated.
  if (!raiseWindow(pid, number, SimMinimized::stays)) return false;
  setFrontApplication(pid, SimActivation::frontWindow);
  return true;
}

bool SimDesktop::clickDockIcon(std::int32_t pid) {
  if (!workspace_->unhideApplication(pid)) return false;
  setFrontApplication(pid, SimActivation::allWindows);
  return true;
}

bool SimDesktop::terminateApplication(std::int32_t pid) {
  bool quit = false;
  updateApplication(pid, [&quit](SimApplication& app) {
    quit = !app.terminated;
    app.terminated = true;
  });
  if (!quit) return false;
  std::optional<RunningApplication> terminated;
  {
    const auto locked = lock();
    // A front application that quits leaves none in front; no other is activated in its place. The
    // scene is called directly because the lock is already held here.
    if (scene_.frontApplication(locked) == pid) scene_.setFrontApplication(locked, std::nullopt);
    if (const SimApplication* app = scene_.application(locked, pid))
      terminated = SimWorkspace::describe(*app);
  }
  if (terminated) workspace_->notifyTerminated(*terminated);
  return true;
}

bool SimDesktop::closeWindow(std::int32_t pid, std::uint32_t number) {
  // Asked before closing: afterwards the window is gone from the scene and could not be the front
  // one.
  const bool key = isKeyWindow(pid, number);
  const bool closed = changeWindow(
      pid, [&](const SimLocked& locked) { return scene_.closeWindow(locked, pid, number); });
  if (closed && key) passKeyOn(pid, KeyWindowGone::closed);
  return closed;
}

bool SimDesktop::minimizeWindow(std::int32_t pid, std::uint32_t number) {
  const bool key = isKeyWindow(pid, number);
  bool minimized = false;
  updateApplication(pid, [number, &minimized](SimApplication& app) {
    auto it = std::find_if(app.windows.begin(), app.windows.end(),
                           [number](const SimWindow& w) { return w.number == number; });
    minimized = it != app.windows.end() && !it->minimized;
    if (!minimized) return;
    it->minimized = true;
    it->onScreen = false;
  });
  if (minimized && key) passKeyOn(pid, KeyWindowGone::minimized);
  return minimized;
}

bool SimDesktop::isKeyWindow(std::int32_t pid, std::uint32_t number) const {
  const auto locked = lock();
  const SimWindow* key = scene_.frontWindow(locked, pid);
  // An empty front application is unequal to any pid, so with none in front no window is key.
  return scene_.frontApplication(locked) == pid && key && key->number == number;
}

void SimDesktop::passKeyOn(std::int32_t pid, KeyWindowGone gone) {
  std::optional<std::int32_t> next;
  {
    const auto locked = lock();
    // Runs once the window is gone or minimized, so frontWindow already gives the successor. If
    // window 1 of the front application is minimized while its window 2 shows, `next` is the same
    // pid; setFrontApplication then brings window 2 forward but announces no activation, as the
    // front application is unchanged.
    if (scene_.frontWindow(locked, pid)) {
      next = pid;
    } else if (gone == KeyWindowGone::minimized) {
      next = scene_.applicationInFront(locked);
    }
  }
  // An activation, so the window that becomes key comes forward over other applications'
  // windows however they lay: it may have been behind them until now.
  if (next) setFrontApplication(*next, SimActivation::frontWindow);
}

bool SimDesktop::setFullScreen(std::int32_t pid, std::uint32_t number, bool fullScreen) {
  const bool changed = changeWindow(pid, [&](const SimLocked& locked) {
    return scene_.setFullScreen(locked, pid, number, fullScreen);
  });
  // The system shows the new full-screen Space with the window in front.
  if (changed && fullScreen) clickWindow(pid, number);
  return changed;
}

bool SimDesktop::changeWindow(std::int32_t pid,
                              const std::function<SimWindowChange(const SimLocked&)>& change) {
  const auto focused = accessibility_->focusedWindow(pid);
  SimWindowChange done;
  {
    const auto locked = lock();
    // Unlike the function given to updateApplication, this one runs with the lock held and gets it
    // as an argument, so it should stay with scene calls that take a SimLocked and leave the
    // notices to the lines below.
    done = change(locked);
  }
  if (!done.changed) return false;
  accessibility_->focusMayHaveMoved(pid, focused);
  if (done.spaceShown) workspace_->notifySpaceChanged();
  return true;
}

PointerServices& SimDesktop::pointerServices() { return *pointerServices_; }

KernelState& SimDesktop::kernel() { return *kernel_; }

void SimDesktop::setKernelValue(const std::string& name, std::optional<std::string> value) {
  kernel_->set(name, std::move(value));
}

std::optional<std::string> SimDesktop::kernelValue(const std::string& name) const {
  return kernel_->text(name);
}

// Reads the world's own lifecycle, not one put in by serveLifecycleFrom.
bool SimDesktop::terminationRequested() const { return lifecycle_->terminationRequested(); }

}  // namespace tarnwick
