/*
 * Answers permission queries and requests from one shared permission state. The six public methods
 * differ just in which permission they name and whether a prompt may show; they all go through
 * check, which holds the world's lock from reading the state to storing a grant, so two threads
 * cannot interleave inside one request.
 */
#include "platform/sim/SimPermissionChecks.h"

#include <algorithm>

namespace tarnwick {

namespace {

// The reference points into the caller's struct, so a write through it changes that copy alone
// until it is stored back.
bool& granted(SimPermissions& permissions, SimPermission permission) {
  switch (permission) {
    case SimPermission::accessibility: return permissions.accessibility;
    case SimPermission::screenRecording: return permissions.screenRecording;
    case SimPermission::inputMonitoring: return permissions.inputMonitoring;
  }
  return permissions.accessibility;
}

}  // namespace

bool SimPermissionChecks::check(SimPermission permission, bool ask) {
  const SimLocked locked(lock_);
  auto permissions = permissions_.permissions(locked);
  bool& isGranted = granted(permissions, permission);
  if (isGranted || !ask) return isGranted;
  // Noted before the answer is known, so a refused request still counts and asking again adds a
  // second entry.
  prompts_.push_back(permission);
  if (!permissions.grantedWhenAsked) return false;
  isGranted = true;
  // permissions is a copy, so without this store the grant would be forgotten by the next check.
  permissions_.setPermissions(locked, permissions);
  return true;
}

bool SimPermissionChecks::preflightListenEventAccess() { return check(SimPermission::inputMonitoring, false); }
bool SimPermissionChecks::isProcessTrusted() { return check(SimPermission::accessibility, false); }
bool SimPermissionChecks::isProcessTrustedWithPrompt() { return check(SimPermission::accessibility, true); }
bool SimPermissionChecks::requestListenEventAccess() { return check(SimPermission::inputMonitoring, true); }
bool SimPermissionChecks::preflightScreenCaptureAccess() { return check(SimPermission::screenRecording, false); }
bool SimPermissionChecks::requestScreenCaptureAccess() { return check(SimPermission::screenRecording, true); }

std::vector<SimPermission> SimPermissionChecks::prompts() const {
  const SimLocked locked(lock_);
  return prompts_;
}

int SimPermissionChecks::screenCapturePrompts() const {
  const SimLocked locked(lock_);
  return static_cast<int>(std::count(prompts_.begin(), prompts_.end(), SimPermission::screenRecording));
}

}  // namespace tarnwick
