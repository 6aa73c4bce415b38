#pragma once

#include "platform/Permissions.h"

namespace tarnwick {

class SimDesktop;

// The permission checks, answered from the world's granted permissions.
class SimPermissionChecks final : public Permissions {
 public:
  explicit SimPermissionChecks(SimDesktop& desktop) : desktop_(desktop) {}

  bool preflightListenEventAccess() override;
  bool isProcessTrusted() override;
  bool preflightScreenCaptureAccess() override;
  // Shows the system's prompt when access is missing: the world counts it, and grants access
  // when its person approves (SimPermissions::grantedWhenAsked).
  bool requestScreenCaptureAccess() override;
  int screenCapturePrompts() const;

 private:
  SimDesktop& desktop_;
  int screenCapturePrompts_ = 0;  // guarded by the world's lock
};

}  // namespace tarnwick
