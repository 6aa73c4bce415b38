/*
 * Turns permission, engine, login-item and exclusion data into plain values for a page to draw,
 * and computes the configuration with an exception taken out. No state is kept between calls;
 * exceptionRows asks the directory where each excluded application is installed.
 */
#include "views/pages/PreferencesModel.h"

#include <algorithm>

namespace tarnwick {

bool showsInputMonitoringRow(AccessPermissions permissions, EngineStatus status) {
  return permissions.accessibility && status == EngineStatus::unavailable;
}

// While approval is pending the switch already reads on and the button appears; a status other
// than enabled or requiresApproval leaves both off.
LoginRowFace loginRowFace(LoginItemStatus status) {
  const bool approval = status == LoginItemStatus::requiresApproval;
  return {.detail = approval ? "Approve Tarnwick in System Settings → General → Login Items."
                             : "Start Tarnwick when you sign in to this Mac.",
          .showsLoginItemsButton = approval,
          .switchOn = approval || status == LoginItemStatus::enabled};
}

std::vector<ExceptionRowFace> exceptionRows(const std::vector<std::string>& excludedApps,
                                            ApplicationDirectory& directory) {
  std::vector<ExceptionRowFace> rows;
  for (std::size_t i = 0; i < excludedApps.size(); ++i) {
    const std::string& bundle = excludedApps[i];
    ExceptionRowFace row{.bundle = bundle, .location = directory.installedLocation(bundle)};
    if (row.location) {
      row.name = bundleFileName(*row.location);
    } else {
      row.name = bundle == "com.googlecode.iterm2" ? "iTerm2" : bundle;
    }
    // The last row gets no divider: of three applications, rows 0 and 1 have one and row 2 does
    // not.
    row.dividerBelow = i + 1 < excludedApps.size();
    rows.push_back(std::move(row));
  }
  return rows;
}

Configuration removingException(Configuration config, const std::string& bundle) {
  std::erase(config.excludedApps, bundle);
  return config;
}

}  // namespace tarnwick
