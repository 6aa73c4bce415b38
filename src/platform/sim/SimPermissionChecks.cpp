#include "platform/sim/SimPermissionChecks.h"

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

bool SimPermissionChecks::preflightListenEventAccess() { return desktop_.permissions().inputMonitoring; }

bool SimPermissionChecks::isProcessTrusted() { return desktop_.permissions().accessibility; }

}  // namespace tarnwick
