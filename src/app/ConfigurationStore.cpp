#include "app/ConfigurationStore.h"

#include <string_view>

#include "models/configuration/ConfigurationMerge.h"
#include "platform/files/FreeNames.h"
#include "services/clipboard/ClipboardDatabase.h"

namespace tarnwick {

namespace {

std::optional<Configuration> decode(const DefaultsValue& stored) {
  const auto* data = std::get_if<Data>(&stored);
  if (!data) return std::nullopt;
  try {
    return Configuration::decode(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

// What stands in for a configuration that cannot be read: the defaults, but with the largest
// history limit, which deletes no copy a stored limit would keep.
Configuration standInConfiguration() {
  Configuration config;
  ClipboardOptions clipboard = config.clipboard();
  clipboard.limit = ClipboardDatabase::maxLimit;
  config.setClipboard(std::move(clipboard));
  return config;
}

// What a stored record reads as: none when it cannot be read.
std::optional<Configuration> configurationOf(const DefaultsRead& stored) {
  if (stored.absent()) return Configuration();
  if (!stored.value) return std::nullopt;
  return decode(*stored.value);
}

constexpr const char* kUnsavedChange = "change";
constexpr const char* kUnsavedSettings = "settings";

// How the unreadable notice is stored: "unreadable" where earlier versions said the same (a kept
// file with what could be read in use, or no file and the defaults), else what is in use.
constexpr const char* kStoredUnreadable = "unreadable";
constexpr const char* kStoredDefaults = "unreadable.defaults";
constexpr const char* kStoredPartly = "unreadable.partly";
constexpr const char* kStoredEdit = "unreadable.edit";

std::string withName(std::string_view text, const std::string& name) {
  const auto at = text.find("%s");
  return std::string(text.substr(0, at)) + name + std::string(text.substr(at + 2));
}

}  // namespace

Configuration ConfigurationStore::read() {
  standIn_ = false;
  toKeep_.reset();
  const DefaultsRead stored = defaults_.read(kKey);
  std::optional<Configuration> config = configurationOf(stored);
  if (!config) {
    standIn_ = true;
    if (stored.value) {
      toKeep_ = *stored.value;
    } else if (stored.raw) {
      toKeep_ = *stored.raw;
    }
    config = standInConfiguration();
  }
  // A change on its way (the import's) is made over what is on disk.
  base_ = defaults_.readSaved(kKey);
  unconfirmed_.clear();
  if (base_ == stored) {
    baseConfig_ = *config;
  } else {
    baseConfig_ = configurationOf(base_).value_or(standInConfiguration());
    if (const auto* data = stored.value ? std::get_if<Data>(&*stored.value) : nullptr) {
      unconfirmed_.push_back({*data, *config});
    }
  }
  return *config;
}

void ConfigurationStore::readNotices() {
  const auto notice = defaults_.string(kNoticeKey);
  const std::string kept = defaults_.string(kKeptFileKey).value_or("");
  if (notice == kStoredUnreadable) {
    unreadable_ = {kept, kept.empty() ? InUse::defaults : InUse::whatCouldBeRead};
  } else if (notice == kStoredDefaults) {
    unreadable_ = {kept, InUse::defaults};
  } else if (notice == kStoredPartly) {
    unreadable_ = {kept, InUse::whatCouldBeRead};
  } else if (notice == kStoredEdit) {
    unreadable_ = {kept, InUse::unchanged};
  }
  // An undone change is the news to keep.
  if (unsaved_ == kUnsavedChange) return;
  if (notice == "unsaved") unsaved_ = kUnsavedChange;  // as an earlier version kept it
  if (const auto unsaved = defaults_.string(kUnsavedKey)) {
    unsaved_ = *unsaved == kUnsavedChange ? kUnsavedChange : kUnsavedSettings;
  }
}

Configuration ConfigurationStore::load() {
  readNotices();
  Configuration config = read();
  savedClipboardLimit_ = baseConfig_.clipboard().limit;
  // Stored at once: the message must outlive this run, also if nothing else is ever written.
  const std::vector<std::string> copies = defaults_.unreadableFileCopies();
  if (!copies.empty()) {
    raise(Notice::unreadable, copies.back());
  } else if (standIn_) {
    raise(Notice::unreadable);
  }
  storeNotices();
  if (config.addMissingMappingPresets()) store(config);
  return config;
}

std::vector<ConfigurationStore::Notice> ConfigurationStore::notices() const {
  std::vector<Notice> shown;
  if (unreadable_) shown.push_back(Notice::unreadable);
  if (unsaved_) shown.push_back(Notice::unsaved);
  return shown;
}

std::string ConfigurationStore::message(Notice notice) const {
  if (notice == Notice::unsaved) {
    return unsaved_ == kUnsavedChange ? kUnsavedMessage : kCannotSaveMessage;
  }
  const UnreadableNotice said = unreadable_.value_or(UnreadableNotice{});
  const bool kept = !said.keptFile.empty();
  switch (said.inUse) {
    case InUse::defaults:
      return kept ? withName(kUnreadableWholeFileMessage, said.keptFile) : kUnreadableMessage;
    case InUse::whatCouldBeRead:
      return kept ? withName(kUnreadableFileMessage, said.keptFile) : kPartlyUnreadableMessage;
    case InUse::readSince: return kReadSinceMessage;
    case InUse::unchanged: return kUnreadableEditMessage;
  }
  return kUnreadableMessage;
}

void ConfigurationStore::raise(Notice notice, std::optional<std::string> keptFile,
                               bool changeUndone) {
  if (notice == Notice::unreadable) {
    const InUse inUse = standIn_ ? InUse::defaults : InUse::whatCouldBeRead;
    // A later kept file is the one to name; a notice without one keeps the name it had.
    if (keptFile && !keptFile->empty()) {
      unreadable_ = {std::move(*keptFile), inUse};
    } else if (!unreadable_) {
      unreadable_ = {std::string(), inUse};
    }
  } else if (changeUndone || !unsaved_) {
    unsaved_ = changeUndone ? kUnsavedChange : kUnsavedSettings;
  }
}

void ConfigurationStore::dismiss(Notice notice) {
  if (notice == Notice::unreadable) unreadable_.reset();
  if (notice == Notice::unsaved) unsaved_.reset();
}

ConfigurationStore::StoredNotices ConfigurationStore::noticesToStore() const {
  std::optional<std::string> stored;
  std::optional<std::string> kept;
  // Settings read since have nothing to say to a later run.
  if (unreadable_ && unreadable_->inUse != InUse::readSince) {
    const bool named = !unreadable_->keptFile.empty();
    if (named) kept = unreadable_->keptFile;
    switch (unreadable_->inUse) {
      case InUse::defaults: stored = named ? kStoredDefaults : kStoredUnreadable; break;
      case InUse::whatCouldBeRead: stored = named ? kStoredUnreadable : kStoredPartly; break;
      case InUse::unchanged: stored = kStoredEdit; break;
      case InUse::readSince: break;
    }
  }
  return {stored, kept, unsaved_};
}

ConfigurationStore::StoredNotices ConfigurationStore::noticesStored() const {
  return {defaults_.string(kNoticeKey), defaults_.string(kKeptFileKey),
          defaults_.string(kUnsavedKey)};
}

void ConfigurationStore::storeNotices() {
  const StoredNotices notices = noticesToStore();
  setIfChanged(kNoticeKey, notices.notice);
  setIfChanged(kKeptFileKey, notices.keptFile);
  setIfChanged(kUnsavedKey, notices.unsaved);
}

void ConfigurationStore::setIfChanged(const std::string& key,
                                      const std::optional<std::string>& value) {
  const DefaultsRead stored = defaults_.read(key);
  if (!value) {
    if (!stored.absent()) defaults_.remove(key);
    return;
  }
  if (stored.value != DefaultsValue(*value)) defaults_.setValue(key, *value);
}

Configuration ConfigurationStore::reloadAfterFailedWrite() {
  // What was stored last may be gone with the write; the next store says again what to save.
  Configuration config = read();
  config.addMissingMappingPresets();
  return config;
}

bool ConfigurationStore::noteWritten() {
  const DefaultsRead saved = defaults_.readSaved(kKey);
  for (auto it = unconfirmed_.rbegin(); it != unconfirmed_.rend(); ++it) {
    if (saved.value != DefaultsValue(it->data)) continue;
    base_ = saved;
    baseConfig_ = it->config;
    unconfirmed_.erase(unconfirmed_.begin(), it.base());
    const std::int64_t limit = baseConfig_.clipboard().limit;
    if (limit == savedClipboardLimit_) return false;
    savedClipboardLimit_ = limit;
    return true;
  }
  return false;
}

std::optional<Configuration> ConfigurationStore::takeIn(const Configuration& mine) {
  noteWritten();
  const DefaultsRead onDisk = defaults_.readSaved(kKey);
  // A change of the program's on its way meets what is there when it is written.
  if (defaults_.read(kKey) != onDisk || onDisk == base_) return std::nullopt;
  const bool nothingReadBefore = base_.unreadable() && !base_.raw;
  base_ = onDisk;
  unconfirmed_.clear();
  std::optional<Configuration> theirs = configurationOf(onDisk);
  if (!theirs) {
    if (!onDisk.value && !onDisk.raw) return std::nullopt;  // still nothing to read
    // Kept before anything goes over it; what is in use stays.
    toKeep_ = onDisk.value ? *onDisk.value : DefaultsValue(*onDisk.raw);
    // A notice naming a kept file stays: it says where more of the user's settings are.
    if (!standIn_ && (!unreadable_ || unreadable_->keptFile.empty())) {
      unreadable_ = {std::string(), InUse::unchanged};
    }
    if (mine == baseConfig_) return std::nullopt;
    return mine;
  }
  theirs->addMissingMappingPresets();
  Configuration merged = mergeConfigurations(*theirs, baseConfig_, mine);
  baseConfig_ = std::move(*theirs);
  savedClipboardLimit_ = baseConfig_.clipboard().limit;
  standIn_ = false;
  toKeep_.reset();
  if (nothingReadBefore) noteReadSince();
  return merged;
}

void ConfigurationStore::noteReadSince() {
  // Notices in the file that this run did not store are an earlier run's.
  const StoredNotices stored = noticesStored();
  const StoredNotices ours = noticesToStore();
  const bool storedBefore = stored.notice != ours.notice || stored.keptFile != ours.keptFile ||
                            (stored.unsaved && stored.unsaved != ours.unsaved);
  if (unreadable_ && unreadable_->inUse == InUse::defaults && unreadable_->keptFile.empty()) {
    unreadable_ = {std::string(), InUse::readSince};
  }
  // Not dismissed yet: shown again.
  if (storedBefore) readNotices();
}

// A name whose value cannot be read counts as free: a store that cannot be read keeps its whole
// file aside before the first write. Numbered as kept files are; looking a key up cannot fail
// and a store holds finitely many, so a free one always comes and no bound is needed.
std::string ConfigurationStore::freeUnreadableKey() const {
  for (int n = 1;; ++n) {
    std::string key = files::numberedName(kUnreadableKey, ".", n);
    if (!defaults_.read(key).value) return key;
  }
}

void ConfigurationStore::store(const Configuration& config) {
  std::string text;
  try {
    text = config.encode();
  } catch (const JsonError&) {
    return;  // the earlier stored value stays
  }
  if (toKeep_) {
    defaults_.setValue(freeUnreadableKey(), *toKeep_);
    toKeep_.reset();
  }
  Data data(text.begin(), text.end());
  defaults_.setValue(kKey, data);
  unconfirmed_.push_back({std::move(data), config});
  // A store that writes at once has it on disk already.
  noteWritten();
}

}  // namespace tarnwick
