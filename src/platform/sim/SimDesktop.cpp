#include "platform/sim/SimDesktop.h"

#include <algorithm>

#include "platform/RandomUUID.h"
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
#include "platform/sim/SimSpaces.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkspace.h"

namespace tarnwick {

SimDesktop::SimDesktop(Scheduler& scheduler)
    : scheduler_(scheduler),
      events_(std::make_unique<SimEventSystem>(*this)),
      lifecycle_(std::make_unique<SimLifecycle>()),
      lifecycleInUse_(lifecycle_.get()),
      loginItems_(std::make_unique<SimLoginItems>(*this)),
      applicationBundles_(std::make_unique<SimApplicationBundles>(*this)),
      applicationChooser_(std::make_unique<SimApplicationChooser>(*this)),
      applicationChooserInUse_(applicationChooser_.get()),
      pointerServices_(std::make_unique<SimPointerServices>(*this)),
      kernelValues_{{"kern.bootsessionuuid", randomUUIDString()}},
      kernel_(std::make_unique<SimKernelState>(*this)) {
  accessibility_ = std::make_unique<SimAccessibility>(*this);
  screens_ = std::make_unique<SimScreens>(*this);
  process_ = std::make_unique<SimProcessInfo>(*this);
  frameworkStrings_ = std::make_unique<SimFrameworkStrings>(*worldLock_);
  windowServer_ = std::make_unique<SimWindowServer>(*this);
  workspace_ = std::make_unique<SimWorkspace>(*this);
  screenCapture_ = std::make_unique<SimScreenCapture>(*this);
}

SimDesktop::~SimDesktop() {
  // Handles given out may outlive the world; from now on they find it gone.
  const auto locked = lock();
  worldLock_->endWorld(locked);
}

Platform SimDesktop::platform() {
  return Platform{
      .scheduler = scheduler_,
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
      .pasteboard = *pasteboardInUse_,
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

void SimDesktop::addDisplay(SimDisplay display) {
  const auto locked = lock();
  locked.noteChange();
  displays_.push_back(std::move(display));
}

std::vector<SimDisplay> SimDesktop::displays() const {
  const auto locked = lock();
  return displays_;
}

bool SimDesktop::showSpace(std::uint32_t displayID, std::uint64_t spaceID) {
  {
    const auto locked = lock();
    auto display = std::find_if(displays_.begin(), displays_.end(),
                                [displayID](const SimDisplay& d) { return d.id == displayID; });
    if (display == displays_.end()) return false;
    if (std::none_of(display->spaces.begin(), display->spaces.end(),
                     [spaceID](const SimDisplay::Space& space) { return space.id == spaceID; })) {
      return false;
    }
    display->currentSpace = spaceID;
    locked.noteChange();
  }
  workspace_->notifySpaceChanged();
  return true;
}

bool SimDesktop::showWindowSpace(std::int32_t pid, std::uint32_t number) {
  {
    const auto locked = lock();
    const SimApplication* app = applications_.find(locked, pid);
    if (!app) return false;
    auto window = std::find_if(app->windows.begin(), app->windows.end(),
                               [number](const SimWindow& w) { return w.number == number; });
    if (window == app->windows.end() || SimSpaces::isShown(*window, displays_)) return false;
    // The first of its Spaces that some display has.
    bool shown = false;
    for (std::uint64_t space : window->spaces) {
      for (SimDisplay& display : displays_) {
        const auto spaces = SimSpaces::spacesOf(display);
        if (std::any_of(spaces.begin(), spaces.end(),
                        [space](const SimDisplay::Space& s) { return s.id == space; })) {
          display.currentSpace = space;
          shown = true;
          break;
        }
      }
      if (shown) break;
    }
    if (!shown) return false;
    locked.noteChange();
  }
  workspace_->notifySpaceChanged();
  return true;
}

void SimDesktop::addApplication(SimApplication application) {
  const RunningApplication launched = SimWorkspace::describe(application);
  {
    const auto locked = lock();
    applications_.add(locked, std::move(application));
  }
  workspace_->notifyLaunched(launched);
}

std::vector<SimApplication> SimDesktop::applications() const {
  const auto locked = lock();
  return applications_.all(locked);
}

std::optional<SimApplication> SimDesktop::application(std::int32_t pid) const {
  const auto locked = lock();
  const SimApplication* found = applications_.find(locked, pid);
  if (!found) return std::nullopt;
  return *found;
}

const SimApplication* SimDesktop::application(const SimLocked& locked, std::int32_t pid) const {
  return applications_.find(locked, pid);
}

bool SimDesktop::updateApplication(std::int32_t pid,
                                   const std::function<void(SimApplication&)>& change) {
  const auto focused = accessibility_->focusedWindow(pid);
  if (!applications_.update(pid, change)) return false;
  accessibility_->focusMayHaveMoved(pid, focused);
  return true;
}

std::optional<std::int32_t> SimDesktop::frontApplication() const {
  const auto locked = lock();
  return front_;
}

void SimDesktop::setFrontApplication(std::optional<std::int32_t> pid) {
  std::optional<RunningApplication> activated;
  {
    const auto locked = lock();
    if (front_ == pid) return;
    front_ = pid;
    locked.noteChange();
    const SimApplication* app = pid ? applications_.find(locked, *pid) : nullptr;
    if (app) activated = SimWorkspace::describe(*app);
  }
  if (activated) workspace_->notifyActivated(*activated);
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
    if (front_ == pid) {
      front_.reset();
      locked.noteChange();
    }
    if (const SimApplication* app = applications_.find(locked, pid))
      terminated = SimWorkspace::describe(*app);
  }
  if (terminated) workspace_->notifyTerminated(*terminated);
  return true;
}

PointerServices& SimDesktop::pointerServices() { return *pointerServices_; }

KernelState& SimDesktop::kernel() { return *kernel_; }

void SimDesktop::setKernelValue(const std::string& name, std::optional<std::string> value) {
  const auto locked = lock();
  if (value) {
    kernelValues_.insert_or_assign(name, std::move(*value));
  } else {
    kernelValues_.erase(name);
  }
}

std::optional<std::string> SimDesktop::kernelValue(const std::string& name) const {
  const auto locked = lock();
  auto it = kernelValues_.find(name);
  if (it == kernelValues_.end()) return std::nullopt;
  return it->second;
}

Point SimDesktop::pointer() const {
  const auto locked = lock();
  return pointer_;
}

void SimDesktop::setPointer(Point location) {
  const auto locked = lock();
  pointer_ = location;
}

SimPermissions SimDesktop::permissions() const {
  const auto locked = lock();
  return permissions_;
}

void SimDesktop::setPermissions(SimPermissions permissions) {
  const auto locked = lock();
  locked.noteChange();
  permissions_ = permissions;
}

std::uint64_t SimDesktop::eventTimestamp() const {
  const auto ns = scheduler_.now().time_since_epoch().count();
  return static_cast<std::uint64_t>(std::max<std::int64_t>(ns, 0));
}

bool SimDesktop::naturalScrolling() const {
  const auto locked = lock();
  return naturalScrolling_;
}

void SimDesktop::setNaturalScrolling(bool on) {
  const auto locked = lock();
  naturalScrolling_ = on;
}

void SimDesktop::setEventCreationFails(bool fails) {
  const auto locked = lock();
  eventCreationFails_ = fails;
}

bool SimDesktop::eventCreationFails() const {
  const auto locked = lock();
  return eventCreationFails_;
}

bool SimDesktop::terminationRequested() const { return lifecycle_->terminationRequested(); }

}  // namespace tarnwick
