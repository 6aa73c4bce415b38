#include "platform/sim/SimUserDefaults.h"

namespace tarnwick {

std::optional<DefaultsValue> SimUserDefaults::value(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SimUserDefaults::setValue(const std::string& key, const DefaultsValue& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

void SimUserDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}

std::size_t SimUserDefaults::size() const {
  std::lock_guard lock(mutex_);
  return values_.size();
}

}  // namespace tarnwick
