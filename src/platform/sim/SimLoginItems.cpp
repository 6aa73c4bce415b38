#include "platform/sim/SimLoginItems.h"

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

LoginItemStatus SimLoginItems::status() {
  const auto locked = desktop_.lock();
  return item_.status;
}

std::optional<std::string> SimLoginItems::registerMainApplication() {
  const auto locked = desktop_.lock();
  if (item_.registerError) return item_.registerError;
  item_.status = item_.needsApproval ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
  return std::nullopt;
}

std::optional<std::string> SimLoginItems::unregisterMainApplication() {
  const auto locked = desktop_.lock();
  if (item_.unregisterError) return item_.unregisterError;
  item_.status = LoginItemStatus::notRegistered;
  return std::nullopt;
}

void SimLoginItems::openSystemSettingsLoginItems() {
  const auto locked = desktop_.lock();
  ++item_.settingsOpened;
}

SimLoginItem SimLoginItems::item() const {
  const auto locked = desktop_.lock();
  return item_;
}

void SimLoginItems::setItem(SimLoginItem item) {
  const auto locked = desktop_.lock();
  item_ = std::move(item);
}

}  // namespace tarnwick
