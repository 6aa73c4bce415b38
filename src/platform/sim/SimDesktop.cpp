#include "platform/sim/SimDesktop.h"

#include <algorithm>

#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimEventSystem.h"
#include "platform/sim/SimFrameworkStrings.h"
#include "platform/sim/SimLifecycle.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimKernelState.h"
#include "platform/sim/SimPointerServices.h"
#include "platform/RandomUUID.h"

namespace tarnwick {

SimDesktop::SimDesktop(Scheduler& scheduler)
    : scheduler_(scheduler),
      events_(std::make_unique<SimEventSystem>(*this)),
      lifecycle_(std::make_unique<SimLifecycle>()),
      lifecycleInUse_(lifecycle_.get()),
      pointerServices_(std::make_unique<SimPointerServices>(*this)),
      kernelValues_{{"kern.bootsessionuuid", randomUUIDString()}},
      kernel_(std::make_unique<SimKernelState>(*this)) {
  accessibility_ = std::make_unique<SimAccessibility>(*this);
  screens_ = std::make_unique<SimScreens>(*this);
  process_ = std::make_unique<SimProcessInfo>();
  frameworkStrings_ = std::make_unique<SimFrameworkStrings>();
}

SimDesktop::~SimDesktop() = default;

Platform SimDesktop::platform() {
  return Platform{
      .scheduler = scheduler_,
      .events = *events_,
      .defaults = *defaultsInUse_,
      .lifecycle = *lifecycleInUse_,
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
  };
}

EventSystem& SimDesktop::events() { return *events_; }
ApplicationLifecycle& SimDesktop::lifecycle() { return *lifecycle_; }
SimAccessibility& SimDesktop::accessibility() { return *accessibility_; }
Screens& SimDesktop::screens() { return *screens_; }
SimProcessInfo& SimDesktop::process() { return *process_; }
SimFrameworkStrings& SimDesktop::frameworkStrings() { return *frameworkStrings_; }

void SimDesktop::addDisplay(SimDisplay display) {
  std::lock_guard lock(mutex_);
  displays_.push_back(std::move(display));
}

std::vector<SimDisplay> SimDesktop::displays() const {
  std::lock_guard lock(mutex_);
  return displays_;
}

void SimDesktop::addApplication(SimApplication application) {
  std::lock_guard lock(mutex_);
  applications_.push_back(std::move(application));
}

std::vector<SimApplication> SimDesktop::applications() const {
  std::lock_guard lock(mutex_);
  return applications_;
}

std::optional<SimApplication> SimDesktop::application(std::int32_t pid) const {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(applications_.begin(), applications_.end(),
                         [pid](const SimApplication& app) { return app.pid == pid; });
  if (it == applications_.end()) return std::nullopt;
  return *it;
}

bool SimDesktop::updateApplication(std::int32_t pid,
                                   const std::function<void(SimApplication&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(applications_.begin(), applications_.end(),
                         [pid](const SimApplication& app) { return app.pid == pid; });
  if (it == applications_.end()) return false;
  change(*it);
  return true;
}

std::optional<std::int32_t> SimDesktop::frontApplication() const {
  std::lock_guard lock(mutex_);
  return front_;
}

void SimDesktop::setFrontApplication(std::optional<std::int32_t> pid) {
  std::lock_guard lock(mutex_);
  front_ = pid;
}

std::uint64_t SimDesktop::addKeyboard(SimKeyboard keyboard) {
  std::lock_guard lock(mutex_);
  // Each keyboard takes three registry entries; a step of 16 leaves room.
  if (keyboard.registryID == 0) keyboard.registryID = nextKeyboardRegistryID_;
  nextKeyboardRegistryID_ = std::max(nextKeyboardRegistryID_, keyboard.registryID + 16);
  keyboards_.push_back(std::move(keyboard));
  return keyboards_.back().registryID;
}

bool SimDesktop::removeKeyboard(std::uint64_t registryID) {
  std::optional<SimKeyboard> gone;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(keyboards_.begin(), keyboards_.end(),
                           [registryID](const SimKeyboard& k) { return k.registryID == registryID; });
    if (it == keyboards_.end()) return false;
    gone = std::move(*it);
    keyboards_.erase(it);
  }
  auto entries = SimDeviceRegistry::entriesOf(*gone);
  std::reverse(entries.begin(), entries.end());  // children terminate first
  deviceRegistry_.terminated(entries);
  hid_.keyboardRemoved(*gone);
  return true;
}

std::vector<SimKeyboard> SimDesktop::keyboards() const {
  std::lock_guard lock(mutex_);
  return keyboards_;
}

std::uint64_t SimDesktop::addMouse(SimMouse mouse) {
  std::lock_guard lock(mutex_);
  if (mouse.registryID == 0) mouse.registryID = nextMouseRegistryID_;
  nextMouseRegistryID_ = std::max(nextMouseRegistryID_, mouse.registryID + 1);
  mice_.push_back(std::move(mouse));
  return mice_.back().registryID;
}

std::vector<SimMouse> SimDesktop::mice() const {
  std::lock_guard lock(mutex_);
  return mice_;
}

std::optional<SimMouse> SimDesktop::mouse(std::uint64_t registryID) const {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(mice_.begin(), mice_.end(),
                         [registryID](const SimMouse& m) { return m.registryID == registryID; });
  if (it == mice_.end()) return std::nullopt;
  return *it;
}

bool SimDesktop::updateMouse(std::uint64_t registryID,
                             const std::function<void(SimMouse&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(mice_.begin(), mice_.end(),
                         [registryID](const SimMouse& m) { return m.registryID == registryID; });
  if (it == mice_.end()) return false;
  change(*it);
  return true;
}

bool SimDesktop::removeMouse(std::uint64_t registryID) {
  auto gone = mouse(registryID);
  {
    std::lock_guard lock(mutex_);
    if (std::erase_if(mice_, [registryID](const SimMouse& m) { return m.registryID == registryID; }) == 0) {
      return false;
    }
  }
  if (gone) deviceRegistry_.terminated({SimDeviceRegistry::entryOf(*gone)});
  return true;
}

PointerServices& SimDesktop::pointerServices() { return *pointerServices_; }

void SimDesktop::setPointerServiceListFails(bool fails) {
  std::lock_guard lock(mutex_);
  pointerServiceListFails_ = fails;
}

bool SimDesktop::pointerServiceListFails() const {
  std::lock_guard lock(mutex_);
  return pointerServiceListFails_;
}

KernelState& SimDesktop::kernel() { return *kernel_; }

void SimDesktop::setKernelValue(const std::string& name, std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  if (value) {
    kernelValues_.insert_or_assign(name, std::move(*value));
  } else {
    kernelValues_.erase(name);
  }
}

std::optional<std::string> SimDesktop::kernelValue(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = kernelValues_.find(name);
  if (it == kernelValues_.end()) return std::nullopt;
  return it->second;
}

Point SimDesktop::pointer() const {
  std::lock_guard lock(mutex_);
  return pointer_;
}

void SimDesktop::setPointer(Point location) {
  std::lock_guard lock(mutex_);
  pointer_ = location;
}

SimPermissions SimDesktop::permissions() const {
  std::lock_guard lock(mutex_);
  return permissions_;
}

void SimDesktop::setPermissions(SimPermissions permissions) {
  std::lock_guard lock(mutex_);
  permissions_ = permissions;
}

std::uint64_t SimDesktop::eventTimestamp() const {
  const auto ns = scheduler_.now().time_since_epoch().count();
  return static_cast<std::uint64_t>(std::max<std::int64_t>(ns, 0));
}

void SimDesktop::setEventCreationFails(bool fails) {
  std::lock_guard lock(mutex_);
  eventCreationFails_ = fails;
}

bool SimDesktop::eventCreationFails() const {
  std::lock_guard lock(mutex_);
  return eventCreationFails_;
}

bool SimDesktop::terminationRequested() const { return lifecycle_->terminationRequested(); }

}  // namespace tarnwick
