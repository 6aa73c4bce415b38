#pragma once

#include <optional>
#include <string>

namespace tarnwick {

// Where the program's main application service stands as a login item.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The program as a login item, through the system's service management: opened at login or not.
// Main thread.
class LoginItems {
 public:
  virtual ~LoginItems() = default;

  virtual LoginItemStatus status() = 0;
  // None on success; else the system's description of the failure, in its own words.
  virtual std::optional<std::string> registerMainApplication() = 0;
  virtual std::optional<std::string> unregisterMainApplication() = 0;
  // Opens the system settings at the Login Items pane.
  virtual void openSystemSettingsLoginItems() = 0;
};

}  // namespace tarnwick
