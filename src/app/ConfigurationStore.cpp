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

Configuration ConfigurationStore::load() {
  Configuration config;
  if (auto stored = defaults_.value(kKey)) {
    if (auto decoded = decode(*stored)) {
      config = std::move(*decoded);
    } else {
      foundUnreadable_ = true;
      toKeep_ = std::move(*stored);
    }
  }
  if (config.addMissingMappingPresets()) store(config);
  return config;
}

void ConfigurationStore::store(const Configuration& config) {
  std::string text;
  try {
    text = config.encode();
  } catch (const JsonError&) {
    return;  // the earlier stored value stays
  }
  if (toKeep_) {
    if (!defaults_.value(kUnreadableKey)) defaults_.setValue(kUnreadableKey, *toKeep_);
    toKeep_.reset();
  }
  defaults_.setValue(kKey, Data(text.begin(), text.end()));
}

}  // namespace tarnwick
