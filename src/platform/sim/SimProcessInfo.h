#pragma once

#include <unistd.h>

#include <map>
#include <string>

#include "platform/ProcessInfo.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

// The program's own process in the simulated desktop. Its id starts as the real one; a world
// that holds the program's own application and windows sets the pid it gave them.
class SimProcessInfo final : public ProcessInfo {
 public:
  SimProcessInfo(SimWorldCore& world, const SimScene& scene, SimSceneChanges& changes)
      : world_(world), scene_(scene), changes_(changes) {}

  std::int32_t processIdentifier() const override;
  void setProcessIdentifier(std::int32_t pid);
  // The program's application in the world, its window of that number (SimWindow::canBecomeMain).
  bool windowCanBecomeMain(std::uint32_t windowNumber) const override;
  // The windows of the program's application in the world. Ordering one front also shows its
  // Space and makes the program the front application.
  std::vector<OwnWindow> windows() const override;
  bool orderFrontWindow(std::uint32_t windowNumber) override;

  std::string bundleLocation() const override;
  void setBundleLocation(std::string location);
  std::optional<std::string> resourceLocation(const std::string& name,
                                              const std::string& extension) const override;
  // Makes the program carry a resource file "<name>.<extension>" at `path`.
  void addResource(const std::string& name, const std::string& extension, std::string path);

  // How many window questions were asked off the main thread, where they must not be.
  int readsOffMainThread() const;

 private:
  SimWorldCore& world_;
  const SimScene& scene_;
  SimSceneChanges& changes_;
  // Guarded by the world's lock.
  std::int32_t pid_ = static_cast<std::int32_t>(::getpid());
  mutable int offMain_ = 0;
  std::string bundleLocation_ = "/Applications/Tarnwick.app";
  std::map<std::string, std::string> resources_;  // "privacy.html" -> its path
};

}  // namespace tarnwick
