#include "app/ConfigurationStore.h"

#include <string_view>

namespace tarnwick {

namespace {

std::optional<Configuration> decode(const DefaultsValue& stored) {
  const auto* data = std::get_if<Data>(&stored);
  if (!data) return std::nullopt;
  try {
    return Configuration::decode(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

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

Configuration ConfigurationStore::load() {
  const auto stored = defaults_.string(kNoticeKey);
  if (stored == "unreadable") notice_ = Notice::unreadable;
  if (stored == "unsaved") notice_ = Notice::unsaved;
  Configuration config = read();
  // Stored at once: the message must outlive this run, also if nothing else is ever written.
  if (foundUnreadable_) setNotice(Notice::unreadable);
  if (config.addMissingMappingPresets()) store(config);
  return config;
}

void ConfigurationStore::setNotice(std::optional<Notice> notice) {
  notice_ = notice;
  if (!notice) {
    if (!defaults_.read(kNoticeKey).absent()) defaults_.remove(kNoticeKey);
    return;
  }
  defaults_.setValue(kNoticeKey,
                     std::string(*notice == Notice::unreadable ? "unreadable" : "unsaved"));
}

Configuration ConfigurationStore::reloadAfterFailedWrite() {
  Configuration config = read();
  config.addMissingMappingPresets();
  return config;
}

// A name whose value cannot be read counts as free: a store that cannot be read keeps its whole
// file aside before the first write.
std::string ConfigurationStore::freeUnreadableKey() const {
  for (int n = 1;; ++n) {
    std::string key(kUnreadableKey);
    if (n > 1) {
      key.push_back('.');
      key.append(std::to_string(n));
    }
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
  defaults_.setValue(kKey, Data(text.begin(), text.end()));
}

}  // namespace tarnwick
