#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Scheduler.h"
#include "platform/sim/SimPermissionState.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

class SimLocked;
struct SimApplication;
struct SimDisplay;

// One call that reached the simulated accessibility interface, kept so tests can tell what was
// asked, when and on which thread.
struct SimAXCall {
  enum class Kind { read, write, action, settable, observe };

  TimePoint time;  // when the call was made
  Kind kind = Kind::read;
  AXElement element{0, 0};
  std::optional<std::uint32_t> window;  // the window's number when the element is a window
  std::string name;                     // the attribute, the action or the notification
  bool onMainThread = false;
  AXError result = AXError::success;
};

// Accessibility as a view of the simulated desktop: the elements of its applications, their
// windows and menu bars, with the platform's attributes and actions. Writes change the world, so
// every other view sees them. See docs/simulated-desktop.md for what each element answers.
//
// An application that answers slowly makes a call wait that long on the scheduler's clock; one
// that takes longer than the reference's messaging time-out, or never answers, makes the call
// wait for the time-out and fail. The main thread cannot wait, so there such a call fails at once.
// Each call resolves its element under the world's lock and waits for the answer outside it.
namespace simax {
struct Target;
}

class SimAccessibility final : public Accessibility {
 public:
  // The platform's messaging time-out for references that set none.
  static constexpr double kDefaultMessagingTimeout = 6.0;

  SimAccessibility(SimWorldCore& world, const SimScene& scene, SimSceneChanges& changes,
                   const SimPermissionState& permissions);
  ~SimAccessibility() override;

  AXElement application(std::int32_t pid) override;
  AXAttributeRead copyAttributeValue(const AXElement& element, const std::string& attribute) override;
  AXError setAttributeValue(const AXElement& element, const std::string& attribute,
                            const AXValue& value) override;
  AXError performAction(const AXElement& element, const std::string& action) override;
  AXError isAttributeSettable(const AXElement& element, const std::string& attribute,
                              bool& settable) override;
  std::unique_ptr<AXObserver> createObserver(std::int32_t pid,
                                             AXObserverCallback callback) override;
  GetWindowFunction lookupGetWindow() override;

  // --- The world's side ---
  // The number of the application's focused window; none without one.
  std::optional<std::uint32_t> focusedWindow(std::int32_t pid) const;
  // After a change of the application: when its focused window is another than `before`, the
  // observers registered for "AXFocusedWindowChanged" on it, with their source in the main run
  // loop, hear of it in a main-queue task each. Never with the world's lock held.
  void focusMayHaveMoved(std::int32_t pid, std::optional<std::uint32_t> before);

  // --- Knobs and inspection ---
  // Whether the system has "_AXUIElementGetWindow" (it has unless a world says otherwise).
  void setWindowNumberFunctionAvailable(bool available);
  // How often the entry point was looked up by name.
  int windowNumberLookups() const;
  // How many observers exist and how many of them have their source in the main run loop.
  std::size_t observerCount() const;
  std::size_t observersInRunLoop() const;
  // The element of a window, as the platform would give it.
  AXElement windowElement(std::int32_t pid, std::uint32_t number) const;
  std::vector<SimAXCall> calls() const;
  void clearCalls();

 private:
  struct Observer;
  class ObserverHandle;
  class ObserverSource;
  struct FillPlan;

  // Resolves an element against the world while its lock is held; none when what it named is
  // gone. The target points into the world and is good only while the lock is held.
  std::optional<simax::Target> resolve(const SimLocked& locked, const AXElement& element) const;
  // Waits as the application takes to answer; an error when it does not answer in time.
  AXError deliver(const AXElement& element);
  void record(TimePoint start, SimAXCall::Kind kind, const AXElement& element,
              const std::string& name, AXError result);

  AXAttributeRead read(const AXElement& element, const std::string& attribute);
  AXError write(const AXElement& element, const std::string& attribute, const AXValue& value);
  AXError act(const AXElement& element, const std::string& action);

  // Frame changes and the end of full screen show after the window's delay.
  void later(double delaySeconds, std::function<void()> change);
  void moveWindow(std::int32_t pid, std::uint32_t number, std::optional<Point> origin,
                  std::optional<Size> size);
  std::optional<FillPlan> fillPlan(const SimLocked& locked, const SimApplication& app) const;
  void raise(std::int32_t pid, std::uint32_t number);

  SimWorldCore& world_;
  const SimScene& scene_;
  SimSceneChanges& changes_;
  const SimPermissionState& permissions_;
  // Guarded by the world's lock.
  bool getWindowAvailable_ = true;
  int getWindowLookups_ = 0;
  std::vector<SimAXCall> calls_;
  std::vector<std::shared_ptr<Observer>> observers_;
  // Delayed changes wait on the main queue; they do nothing once the world is gone. Last.
  Lifetime lifetime_;
};

}  // namespace tarnwick
