#pragma once

#include <optional>

#include "models/configuration/Configuration.h"
#include "models/configuration/KeyboardScope.h"

namespace tarnwick {

// A setting that All apps keeps in the configuration and that an application or keyboard profile
// may override: the same three edits serve each such setting on every page.
template <typename Global, typename Local>
struct ScopedSetting {
  Global Configuration::*global;
  std::optional<Local> AppKeyboardProfile::*local;

  // The configuration with `value` chosen in `scope`.
  Configuration choosing(Configuration config, const KeyboardScope& scope, Local value) const {
    if (scope.isAllApps()) {
      config.*global = std::move(value);
      return config;
    }
    AppKeyboardProfile profile = config.profile(scope);
    profile.*local = std::move(value);
    config.setProfile(scope, profile);
    return config;
  }

  // Whether `scope` overrides the setting, so the page offers to inherit it again.
  bool showsInherited(const Configuration& config, const KeyboardScope& scope) const {
    return !scope.isAllApps() && (config.profile(scope).*local).has_value();
  }

  // The configuration with `scope`'s override removed.
  Configuration inheriting(Configuration config, const KeyboardScope& scope) const {
    AppKeyboardProfile profile = config.profile(scope);
    (profile.*local).reset();
    config.setProfile(scope, profile);
    return config;
  }
};

}  // namespace tarnwick
