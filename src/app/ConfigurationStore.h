#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/configuration/Configuration.h"
#include "platform/UserDefaults.h"

namespace tarnwick {

// The configuration in the user defaults: read at start-up, written whole on every change.
//
// A stored value that cannot be read is unknown, never missing:
// - A value that is there but cannot be read (not data, not a configuration) is copied unchanged
//   under a key of its own before the first write over it, the first free one of
//   kUnreadableKey, kUnreadableKey + ".2", ... (a store whose file cannot be read whole keeps
//   that file aside itself, and names the copy).
// - While nothing can be read (the file or its folder cannot be read), the defaults stand in,
//   with the clipboard history's largest limit (a lower one would delete copies on the
//   strength of a default); the store writes nothing over a value it did not read.
// - What someone else stored meanwhile (a hand edit, or the record read only once the file
//   could be read) is taken in before a change goes over it: the user's changes since the record
//   was last read or stored are made over it (mergeConfigurations).
//
// It also keeps what the user is told about the stored settings: two notices kept apart, each
// until the user dismisses it, and shown for the whole run even when they cannot be stored.
class ConfigurationStore {
 public:
  static constexpr const char* kKey = "Tarnwick.configuration.v1";
  static constexpr const char* kUnreadableKey = "Tarnwick.configuration.v1.unreadable";
  // The unreadable notice, by what was kept and what is in use.
  static constexpr const char* kUnreadableMessage =
      "Your saved settings could not be read. They were kept, and defaults are in use.";
  static constexpr const char* kUnreadableFileMessage =
      "Some of your saved settings could not be read. The file was kept as \u201c%s\u201d, and "
      "what could be read is in use.";
  static constexpr const char* kUnreadableWholeFileMessage =
      "Your saved settings could not be read. The file was kept as \u201c%s\u201d, and defaults "
      "are in use.";
  static constexpr const char* kPartlyUnreadableMessage =
      "Some of your saved settings could not be read. They were kept, and what could be read is "
      "in use.";
  static constexpr const char* kReadSinceMessage =
      "Your saved settings could not be read at first. They have been read since, and are in "
      "use.";
  static constexpr const char* kUnreadableEditMessage =
      "Settings changed outside Tarnwick could not be read. They were kept, and the settings in "
      "use did not change.";
  static constexpr const char* kUnsavedMessage =
      "Your last change could not be saved. The settings saved before it are in use.";
  static constexpr const char* kCannotSaveMessage =
      "Tarnwick could not save its settings. Changes you make may not be kept.";

  enum class Notice {
    unreadable,  // stored settings could not be read; they were kept
    unsaved,     // a change, or the settings, could not be saved
  };
  // Where the notices are kept, so that a restart does not lose them: the unreadable notice
  // under kNoticeKey ("unreadable", or a variant naming what is in use; an earlier version kept
  // "unsaved" there too), the kept file's name under kKeptFileKey, and "change" or "settings"
  // under kUnsavedKey.
  static constexpr const char* kNoticeKey = "Tarnwick.settingsNotice";
  static constexpr const char* kKeptFileKey = "Tarnwick.settingsNotice.keptFile";
  static constexpr const char* kUnsavedKey = "Tarnwick.settingsNotice.unsaved";

  explicit ConfigurationStore(UserDefaults& defaults) : defaults_(defaults) {}

  // The stored configuration, the defaults when there is none, or the stand-in when it cannot be
  // read; with the missing presets added, and stored at once when that changed the record.
  // Raises the unreadable notice for a value or a file that could not be read.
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
  // is on disk again, as the next start would load it (the defaults when there is none, the
  // stand-in when it cannot be read), with an unreadable value to keep once more.
  Configuration reloadAfterFailedWrite();

  // When the record on disk is no longer the one `mine` was made from (someone else changed it,
  // or it could be read only now) and no change of the program's is on its way to it: the
  // configuration to use and store, `mine`'s changes made over what is there; none otherwise.
  // A record that cannot be read is kept as any unreadable value is, and `mine` stays.
  std::optional<Configuration> takeIn(const Configuration& mine);

  // The clipboard history's limit of the configuration on disk. A lower limit removes copies
  // for good, so it is applied only once the change that lowers it is saved.
  std::int64_t savedClipboardLimit() const { return savedClipboardLimit_; }
  // After a write: notes which stored record is now on disk; true when that changed the saved
  // limit.
  bool noteWritten();

  // The key an unreadable value copied now goes under.
  std::string freeUnreadableKey() const;

 private:
  // What the unreadable notice says is in use.
  enum class InUse {
    defaults,         // nothing of the configuration could be read
    whatCouldBeRead,  // the configuration was read; other settings were not
    readSince,        // nothing could be read at first; the settings were read since
    unchanged,        // a record changed outside the program could not be read
  };
  struct UnreadableNotice {
    std::string keptFile;  // empty when no file was kept
    InUse inUse = InUse::defaults;
  };
  // A record stored and not yet found on disk.
  struct Stored {
    Data data;
    Configuration config;
  };

  // The values of kNoticeKey, kKeptFileKey and kUnsavedKey.
  struct StoredNotices {
    std::optional<std::string> notice;
    std::optional<std::string> keptFile;
    std::optional<std::string> unsaved;
    friend bool operator==(const StoredNotices&, const StoredNotices&) = default;
  };

  Configuration read();
  void readNotices();
  StoredNotices noticesToStore() const;
  StoredNotices noticesStored() const;
  // The settings could be read after all: the notice says so, or shows again what an earlier
  // run stored.
  void noteReadSince();
  // Sets a key only when it differs, so that a store with nothing new writes nothing.
  void setIfChanged(const std::string& key, const std::optional<std::string>& value);

  UserDefaults& defaults_;
  // The configuration in use stands in for a stored one that could not be read.
  bool standIn_ = false;
  // The unreadable value, until the first write keeps it.
  std::optional<DefaultsValue> toKeep_;
  // The record on disk the configuration in use was made from, and what it reads as: a
  // different one on disk was put there by someone else, or read only now.
  DefaultsRead base_;
  Configuration baseConfig_;
  std::vector<Stored> unconfirmed_;  // oldest first

  std::optional<UnreadableNotice> unreadable_;
  // The unsaved notice: "change" when a change the user made was undone, else "settings".
  std::optional<std::string> unsaved_;

  std::int64_t savedClipboardLimit_ = 0;
};

}  // namespace tarnwick
