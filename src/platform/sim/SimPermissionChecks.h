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

 private:
  SimDesktop& desktop_;
};

}  // namespace tarnwick
