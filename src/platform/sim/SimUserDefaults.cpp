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

std::optional<DefaultsDomain> SimUserDefaults::persistentDomain(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = otherDomains_.find(name);
  if (it == otherDomains_.end()) return std::nullopt;
  return it->second;
}

void SimUserDefaults::setPersistentDomain(const std::string& name, DefaultsDomain values) {
  std::lock_guard lock(mutex_);
  otherDomains_.insert_or_assign(name, std::move(values));
}

std::size_t SimUserDefaults::size() const {
  std::lock_guard lock(mutex_);
  return values_.size();
}

}  // namespace tarnwick
