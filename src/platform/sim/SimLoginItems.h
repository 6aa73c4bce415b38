#pragma once

#include <optional>
#include <string>

#include "platform/LoginItems.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// The program's login item in the simulated world, with the knobs of the system's answers.
struct SimLoginItem {
  LoginItemStatus status = LoginItemStatus::notRegistered;
  // Registering ends in `requiresApproval` instead of `enabled`: the user must still approve it.
  bool needsApproval = false;
  // The system's text when registering or unregistering fails; none: it succeeds.
  std::optional<std::string> registerError{};
  std::optional<std::string> unregisterError{};
  // How often the Login Items pane of the system settings was opened.
  int settingsOpened = 0;
};

// The login-item service as a view of the world's login item.
class SimLoginItems final : public LoginItems {
 public:
  explicit SimLoginItems(SimWorldLock& lock) : lock_(lock) {}

  LoginItemStatus status() override;
  std::optional<std::string> registerMainApplication() override;
  std::optional<std::string> unregisterMainApplication() override;
  void openSystemSettingsLoginItems() override;

  SimLoginItem item() const;
  void setItem(SimLoginItem item);

 private:
  SimWorldLock& lock_;
  SimLoginItem item_;  // guarded by the world's lock
};

}  // namespace tarnwick
