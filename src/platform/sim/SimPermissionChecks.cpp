#include "platform/sim/SimPermissionChecks.h"

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

bool SimPermissionChecks::preflightListenEventAccess() { return desktop_.permissions().inputMonitoring; }

bool SimPermissionChecks::isProcessTrusted() { return desktop_.permissions().accessibility; }

bool SimPermissionChecks::preflightScreenCaptureAccess() {
  return desktop_.permissions().screenRecording;
}

bool SimPermissionChecks::requestScreenCaptureAccess() {
  const auto locked = desktop_.lock();
  SimPermissions permissions = desktop_.permissions(locked);
  if (permissions.screenRecording) return true;
  ++screenCapturePrompts_;
  if (!permissions.grantedWhenAsked) return false;
  permissions.screenRecording = true;
  desktop_.setPermissions(locked, permissions);
  return true;
}

int SimPermissionChecks::screenCapturePrompts() const {
  const auto locked = desktop_.lock();
  return screenCapturePrompts_;
}

}  // namespace tarnwick
