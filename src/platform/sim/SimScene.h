#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/sim/SimObjects.h"
#include "platform/sim/SimTypes.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// What the world shows: its displays with their Spaces, its applications with their windows and
// menus, and which application is in front. Guarded by the world's lock; the overloads that take
// a `const SimLocked&` are for callers that hold it. Changes here tell no observer: the world's
// owner tells them (SimSceneChanges).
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
  // False when it was in front already.
  bool setFrontApplication(const SimLocked& locked, std::optional<std::int32_t> pid);

 private:
  SimWorldLock& lock_;
  std::vector<SimDisplay> displays_;
  SimObjects<SimApplication, &SimApplication::pid> applications_;
  std::optional<std::int32_t> front_;
};

// The changes of the scene that its observers hear of (the workspace's notifications, the
// focused window's accessibility notifications). The components that make such changes get this
// rather than the whole world; its owner serves it.
class SimSceneChanges {
 public:
  // `change` runs outside the world's lock and may read or change the world itself (see
  // SimObjects::update). False when there is none with that pid.
  virtual bool updateApplication(std::int32_t pid,
                                 const std::function<void(SimApplication&)>& change) = 0;
  virtual void setFrontApplication(std::optional<std::int32_t> pid) = 0;
  // See SimScene::showWindowSpace.
  virtual bool showWindowSpace(std::int32_t pid, std::uint32_t number) = 0;

 protected:
  SimSceneChanges() = default;
  ~SimSceneChanges() = default;
  SimSceneChanges(const SimSceneChanges&) = delete;
  SimSceneChanges& operator=(const SimSceneChanges&) = delete;
};

}  // namespace tarnwick
