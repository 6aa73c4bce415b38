/*
 * Answers login-item calls from a single SimLoginItem, which tests replace or copy out whole under
 * the world's lock. Registering and unregistering return nothing on success and the configured
 * error text on failure.
 */
#include "platform/sim/SimLoginItems.h"

namespace tarnwick {

LoginItemStatus SimLoginItems::status() {
  const SimLocked locked(lock_);
  return item_.status;
}

std::optional<std::string> SimLoginItems::registerMainApplication() {
  const SimLocked locked(lock_);
  // An error leaves the status as it was and stays configured, so later calls fail too until
  // setItem replaces the item.
  if (item_.registerError) return item_.registerError;
  item_.status = item_.needsApproval ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
  return std::nullopt;
}

std::optional<std::string> SimLoginItems::unregisterMainApplication() {
  const SimLocked locked(lock_);
  if (item_.unregisterError) return item_.unregisterError;
  item_.status = LoginItemStatus::notRegistered;
  return std::nullopt;
}

void SimLoginItems::openSystemSettingsLoginItems() {
  const SimLocked locked(lock_);
  ++item_.settingsOpened;
}

SimLoginItem SimLoginItems::item() const {
  const SimLocked locked(lock_);
  return item_;
}

void SimLoginItems::setItem(SimLoginItem item) {
  const SimLocked locked(lock_);
  item_ = std::move(item);
}

}  // namespace tarnwick
