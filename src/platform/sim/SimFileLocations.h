#pragma once

#include "platform/FileLocations.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// The simulated Mac's folders. It names no application-support folder until a test or the
// running program says where one is, so that no world writes into a real home by accident.
class SimFileLocations final : public FileLocations {
 public:
  explicit SimFileLocations(SimWorldLock& lock) : lock_(lock) {}

  std::optional<std::filesystem::path> applicationSupportDirectory() const override {
    SimLocked locked(lock_);
    return applicationSupport_;
  }
  std::optional<std::string> mainBundleIdentifier() const override {
    SimLocked locked(lock_);
    return bundleIdentifier_;
  }

  void setApplicationSupportDirectory(std::optional<std::filesystem::path> folder) {
    SimLocked locked(lock_);
    applicationSupport_ = std::move(folder);
  }
  void setMainBundleIdentifier(std::optional<std::string> identifier) {
    SimLocked locked(lock_);
    bundleIdentifier_ = std::move(identifier);
  }

 private:
  SimWorldLock& lock_;
  std::optional<std::filesystem::path> applicationSupport_;
  std::optional<std::string> bundleIdentifier_;
};

}  // namespace tarnwick
