#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/configuration/Configuration.h"
#include "platform/UserDefaults.h"

namespace tarnwick {

// The configuration in the user defaults: read once at start-up, written whole on every change.
// A stored value that cannot be read (not data, not a configuration, or not readable at all) is
// never lost: before the first write over it, it is copied unchanged under a key of its own, the
// first free one of kUnreadableKey, kUnreadableKey + ".2", ... (a store whose file cannot be read
// whole keeps that file aside itself, and names the copy).
//
// It also keeps what the user is told about the stored settings: two notices kept apart, each
// until the user dismisses it, and shown for the whole run even when they cannot be stored.
class ConfigurationStore {
 public:
  static constexpr const char* kKey = "Tarnwick.configuration.v1";
  static constexpr const char* kUnreadableKey = "Tarnwick.configuration.v1.unreadable";
  static constexpr const char* kUnreadableMessage =
      "Your saved settings could not be read. They were kept, and defaults are in use.";
  static constexpr const char* kUnreadableFileMessage =
      "Some of your saved settings could not be read. The file was kept as \u201c%s\u201d, and "
      "what could be read is in use.";
  static constexpr const char* kUnsavedMessage =
      "Your last change could not be saved. The settings saved before it are in use.";
  static constexpr const char* kCannotSaveMessage =
      "Tarnwick could not save its settings. Changes you make may not be kept.";

  enum class Notice {
    unreadable,  // stored settings could not be read; they were kept
    unsaved,     // a change, or the settings, could not be saved
  };
  // Where the notices are kept, so that a restart does not lose them: "unreadable" under
  // kNoticeKey (an earlier version kept "unsaved" there too), the kept file's name under
  // kKeptFileKey, and "change" or "settings" under kUnsavedKey.
  static constexpr const char* kNoticeKey = "Tarnwick.settingsNotice";
  static constexpr const char* kKeptFileKey = "Tarnwick.settingsNotice.keptFile";
  static constexpr const char* kUnsavedKey = "Tarnwick.settingsNotice.unsaved";

  explicit ConfigurationStore(UserDefaults& defaults) : defaults_(defaults) {}

  // The stored configuration, or the defaults when there is none or it cannot be read; with the
  // missing presets added, and stored at once when that changed the record. Raises the
  // unreadable notice for a value or a file that could not be read.
  Configuration load();

  // The notices not dismissed yet, in the order they are shown.
  std::vector<Notice> notices() const;
  // What the user reads of one.
  std::string message(Notice notice) const;
  // Raises a notice, or says it again (`keptFile`: the copy of a file that was not whole;
  // `changeUndone`: an unsaved notice for a change the user made that was undone). In memory:
  // storeNotices() stores it.
  void raise(Notice notice, std::optional<std::string> keptFile = std::nullopt,
             bool changeUndone = false);
  void dismiss(Notice notice);
  // Stores the notices again where a failed write dropped them; nothing when they are stored.
  void storeNotices();

  // Writes the whole record; one that cannot be encoded is not stored, and the earlier value stays.
  void store(const Configuration& config);
  // After a write that failed, which dropped what the user defaults held: the configuration as it
  // is on disk again, as the next start would load it (the defaults when there is none or it
  // cannot be read), with an unreadable value to keep once more.
  Configuration reloadAfterFailedWrite();

  // The clipboard history's limit of the configuration on disk. A lower limit removes copies
  // for good, so it is applied only once the change that lowers it is saved.
  std::int64_t savedClipboardLimit() const { return savedClipboardLimit_; }
  // After a write: whether the last stored record is now on disk; true when that changed the
  // saved limit.
  bool noteWritten();

  // The key an unreadable value copied now goes under.
  std::string freeUnreadableKey() const;

 private:
  Configuration read();
  void readNotices();
  // Sets a key only when it differs, so that a store with nothing new writes nothing.
  void setIfChanged(const std::string& key, const std::optional<std::string>& value);

  UserDefaults& defaults_;
  bool foundUnreadable_ = false;
  // The unreadable value, until the first write keeps it.
  std::optional<DefaultsValue> toKeep_;

  // The unreadable notice, with the kept file's name (empty when there is none).
  std::optional<std::string> unreadable_;
  // The unsaved notice: "change" when a change the user made was undone, else "settings".
  std::optional<std::string> unsaved_;

  std::optional<Data> lastStored_;
  std::int64_t storedClipboardLimit_ = 0;
  std::int64_t savedClipboardLimit_ = 0;
};

}  // namespace tarnwick
