#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/EngineStatus.h"
#include "models/configuration/Configuration.h"
#include "platform/LoginItems.h"
#include "views/editors/ApplicationNamesModel.h"

namespace tarnwick {

// The Input Monitoring row leads the engine card only when Accessibility is granted and the
// event tap still cannot run.
bool showsInputMonitoringRow(AccessPermissions permissions, EngineStatus status);

// The "Open at login" row: its detail, whether the "Login Items" button stands beside the
// switch, and the switch's position.
struct LoginRowFace {
  std::string_view detail{};
  bool showsLoginItemsButton = false;
  bool switchOn = false;
  friend bool operator==(const LoginRowFace&, const LoginRowFace&) = default;
};
LoginRowFace loginRowFace(LoginItemStatus status);

// One row of the key-mapping exceptions.
struct ExceptionRowFace {
  std::string bundle{};
  std::string name{};
  std::optional<std::string> location{};  // the installed application; none draws a window symbol
  bool dividerBelow = false;
  friend bool operator==(const ExceptionRowFace&, const ExceptionRowFace&) = default;
};
std::vector<ExceptionRowFace> exceptionRows(const std::vector<std::string>& excludedApps,
                                            ApplicationDirectory& directory);

// The configuration without any exception for `bundle`; the others keep their order.
Configuration removingException(Configuration config, const std::string& bundle);

}  // namespace tarnwick
