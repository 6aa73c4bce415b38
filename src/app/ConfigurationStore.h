#pragma once

#include <optional>
#include <string>

#include "models/Configuration.h"
#include "platform/UserDefaults.h"

namespace tarnwick {

// The configuration in the user defaults: read once at start-up, written whole on every change.
// A stored value that cannot be read (not data, or not a configuration) is never lost: before the
// first write over it, it is copied unchanged under its own key, unless an earlier copy is there.
class ConfigurationStore {
 public:
  static constexpr const char* kKey = "Tarnwick.configuration.v1";
  static constexpr const char* kUnreadableKey = "Tarnwick.configuration.v1.unreadable";
  static constexpr const char* kUnreadableMessage =
      "Your saved settings could not be read. They were kept, and defaults are in use.";

  explicit ConfigurationStore(UserDefaults& defaults) : defaults_(defaults) {}

  // The stored configuration, or the defaults when there is none or it cannot be read; with the
  // missing presets added, and stored at once when that changed the record.
  Configuration load();
  // Whether load() found a value it could not read.
  bool foundUnreadable() const { return foundUnreadable_; }

  // Writes the whole record; one that cannot be encoded is not stored, and the earlier value stays.
  void store(const Configuration& config);

 private:
  UserDefaults& defaults_;
  bool foundUnreadable_ = false;
  // The unreadable value, until the first write keeps it.
  std::optional<DefaultsValue> toKeep_;
};

}  // namespace tarnwick
