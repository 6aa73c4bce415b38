#include "platform/sim/SimDesktop.h"

#include <algorithm>

#include "platform/sim/SimEventSystem.h"

namespace tarnwick {

// The program's lifecycle in the simulated world: terminating runs the will-terminate handlers
// once and records the request.
class SimLifecycle final : public ApplicationLifecycle {
 public:
  explicit SimLifecycle(SimDesktop& desktop) : desktop_(desktop) {}

  void terminate() override {
    {
      std::lock_guard lock(desktop_.mutex_);
      if (desktop_.terminationRequested_) return;
      desktop_.terminationRequested_ = true;
    }
    for (auto& handler : handlers_) handler();
  }
  void onWillTerminate(std::function<void()> handler) override { handlers_.push_back(std::move(handler)); }

 private:
  SimDesktop& desktop_;
  std::vector<std::function<void()>> handlers_;
};

SimDesktop::SimDesktop(Scheduler& scheduler)
    : scheduler_(scheduler),
      events_(std::make_unique<SimEventSystem>(*this)),
      lifecycle_(std::make_unique<SimLifecycle>(*this)),
      lifecycleInUse_(lifecycle_.get()) {}

SimDesktop::~SimDesktop() = default;

Platform SimDesktop::platform() {
  return Platform{
      .scheduler = scheduler_,
      .events = *events_,
      .defaults = *defaultsInUse_,
      .lifecycle = *lifecycleInUse_,
  };
}

EventSystem& SimDesktop::events() { return *events_; }
ApplicationLifecycle& SimDesktop::lifecycle() { return *lifecycle_; }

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

void SimDesktop::addKeyboard(SimKeyboard keyboard) {
  std::lock_guard lock(mutex_);
  keyboards_.push_back(std::move(keyboard));
}

std::vector<SimKeyboard> SimDesktop::keyboards() const {
  std::lock_guard lock(mutex_);
  return keyboards_;
}

void SimDesktop::addMouse(SimMouse mouse) {
  std::lock_guard lock(mutex_);
  mice_.push_back(std::move(mouse));
}

std::vector<SimMouse> SimDesktop::mice() const {
  std::lock_guard lock(mutex_);
  return mice_;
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

bool SimDesktop::terminationRequested() const {
  std::lock_guard lock(mutex_);
  return terminationRequested_;
}

}  // namespace tarnwick
