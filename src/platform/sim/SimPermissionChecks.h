#pragma once

#include <vector>

#include "platform/Permissions.h"
#include "platform/sim/SimPermissionState.h"
#include "platform/sim/SimTypes.h"

namespace tarnwick {

// The permission checks and requests, answered from the world's granted permissions. A request
// for a permission that is missing shows the system's prompt: the world notes it, and grants the
// permission when its person approves what is asked (SimPermissions::grantedWhenAsked).
class SimPermissionChecks final : public Permissions {
 public:
  SimPermissionChecks(SimWorldLock& lock, SimPermissionState& permissions)
      : lock_(lock), permissions_(permissions) {}

  bool preflightListenEventAccess() override;
  bool isProcessTrusted() override;
  bool isProcessTrustedWithPrompt() override;
  bool requestListenEventAccess() override;
  bool preflightScreenCaptureAccess() override;
  bool requestScreenCaptureAccess() override;

  // The prompts the system has shown, oldest first.
  std::vector<SimPermission> prompts() const;
  int screenCapturePrompts() const;

 private:
  // Whether the permission is granted now; when it is not and `ask`, the prompt shows.
  bool check(SimPermission permission, bool ask);

  SimWorldLock& lock_;
  SimPermissionState& permissions_;
  std::vector<SimPermission> prompts_;  // guarded by the world's lock
};

}  // namespace tarnwick
