#pragma once

#include <optional>
#include <string>

#include "models/configuration/Configuration.h"
#include "platform/UserDefaults.h"

namespace tarnwick {

// The configuration in the user defaults: read once at start-up, written whole on every change.
// A stored value that cannot be read (not data, not a configuration, or not readable at all) is
// never lost: before the first write over it, it is copied unchanged under a key of its own, the
// first free one of kUnreadableKey, kUnreadableKey + ".2", ... (a store that cannot be read at
// all keeps its whole file aside itself).
class ConfigurationStore {
 public:
  static constexpr const char* kKey = "Tarnwick.configuration.v1";
  static constexpr const char* kUnreadableKey = "Tarnwick.configuration.v1.unreadable";
  static constexpr const char* kUnreadableMessage =
      "Your saved settings could not be read. They were kept, and defaults are in use.";
  static constexpr const char* kUnsavedMessage =
      "Your last change could not be saved. The settings saved before it are in use.";

  // What the user is told about the stored settings until they dismiss it. Kept in the defaults
  // under kNoticeKey ("unreadable" or "unsaved"), so that a restart does not lose it.
  enum class Notice { unreadable, unsaved };
  static constexpr const char* kNoticeKey = "Tarnwick.settingsNotice";

  explicit ConfigurationStore(UserDefaults& defaults) : defaults_(defaults) {}

  // The stored configuration, or the defaults when there is none or it cannot be read; with the
  // missing presets added, and stored at once when that changed the record.
  Configuration load();
  // The notice not dismissed yet: one stored earlier, or the one load() gave.
  std::optional<Notice> notice() const { return notice_; }
  // What the user reads of it.
  static const char* message(Notice notice) {
    return notice == Notice::unreadable ? kUnreadableMessage : kUnsavedMessage;
  }
  // Stores the notice, or removes it once dismissed.
  void setNotice(std::optional<Notice> notice);

  // Writes the whole record; one that cannot be encoded is not stored, and the earlier value stays.
  void store(const Configuration& config);
  // After a write that failed, which dropped what the user defaults held: the configuration as it
  // is on disk again, as the next start would load it (the defaults when there is none or it
  // cannot be read), with an unreadable value to keep once more.
  Configuration reloadAfterFailedWrite();

  // The key an unreadable value copied now goes under.
  std::string freeUnreadableKey() const;

 private:
  Configuration read();

  UserDefaults& defaults_;
  bool foundUnreadable_ = false;
  std::optional<Notice> notice_;
  // The unreadable value, until the first write keeps it.
  std::optional<DefaultsValue> toKeep_;
};

}  // namespace tarnwick
