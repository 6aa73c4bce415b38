#include "app/ConfigurationStore.h"

#include <string_view>

#include "platform/files/FreeNames.h"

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

constexpr const char* kUnsavedChange = "change";
constexpr const char* kUnsavedSettings = "settings";

}  // namespace

Configuration ConfigurationStore::read() {
  const DefaultsRead stored = defaults_.read(kKey);
  if (stored.value) {
    if (auto decoded = decode(*stored.value)) return std::move(*decoded);
    foundUnreadable_ = true;
    toKeep_ = *stored.value;
  } else if (stored.unreadable()) {
    foundUnreadable_ = true;
    if (stored.raw) toKeep_ = *stored.raw;
  }
  return Configuration();
}

void ConfigurationStore::readNotices() {
  const auto notice = defaults_.string(kNoticeKey);
  if (notice == "unreadable") unreadable_ = defaults_.string(kKeptFileKey).value_or("");
  if (notice == "unsaved") unsaved_ = kUnsavedChange;  // as an earlier version kept it
  if (const auto unsaved = defaults_.string(kUnsavedKey)) {
    unsaved_ = *unsaved == kUnsavedChange ? kUnsavedChange : kUnsavedSettings;
  }
}

Configuration ConfigurationStore::load() {
  readNotices();
  Configuration config = read();
  savedClipboardLimit_ = config.clipboard().limit;
  storedClipboardLimit_ = savedClipboardLimit_;
  // Stored at once: the message must outlive this run, also if nothing else is ever written.
  const std::vector<std::string> copies = defaults_.unreadableFileCopies();
  if (!copies.empty()) {
    raise(Notice::unreadable, copies.back());
  } else if (foundUnreadable_) {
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
  if (!unreadable_ || unreadable_->empty()) return kUnreadableMessage;
  const std::string text = kUnreadableFileMessage;
  const auto at = text.find("%s");
  return text.substr(0, at) + *unreadable_ + text.substr(at + 2);
}

void ConfigurationStore::raise(Notice notice, std::optional<std::string> keptFile,
                               bool changeUndone) {
  if (notice == Notice::unreadable) {
    // A later kept file is the one to name; a notice without one keeps the name it had.
    if (keptFile && !keptFile->empty()) {
      unreadable_ = std::move(*keptFile);
    } else if (!unreadable_) {
      unreadable_ = std::string();
    }
  } else if (changeUndone || !unsaved_) {
    unsaved_ = changeUndone ? kUnsavedChange : kUnsavedSettings;
  }
}

void ConfigurationStore::dismiss(Notice notice) {
  if (notice == Notice::unreadable) unreadable_.reset();
  if (notice == Notice::unsaved) unsaved_.reset();
}

void ConfigurationStore::storeNotices() {
  setIfChanged(kNoticeKey, unreadable_ ? std::optional<std::string>("unreadable") : std::nullopt);
  setIfChanged(kKeptFileKey,
               unreadable_ && !unreadable_->empty() ? unreadable_ : std::optional<std::string>());
  setIfChanged(kUnsavedKey, unsaved_);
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
  storedClipboardLimit_ = savedClipboardLimit_;
  Configuration config = read();
  config.addMissingMappingPresets();
  return config;
}

bool ConfigurationStore::noteWritten() {
  if (!lastStored_ || savedClipboardLimit_ == storedClipboardLimit_) return false;
  if (defaults_.readSaved(kKey).value != DefaultsValue(*lastStored_)) return false;
  savedClipboardLimit_ = storedClipboardLimit_;
  return true;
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
  lastStored_ = Data(text.begin(), text.end());
  storedClipboardLimit_ = config.clipboard().limit;
  defaults_.setValue(kKey, *lastStored_);
  // A store that writes at once has it on disk already.
  noteWritten();
}

}  // namespace tarnwick
