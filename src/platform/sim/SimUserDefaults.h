#pragma once

#include <map>
#include <mutex>

#include "platform/UserDefaults.h"

namespace tarnwick {

// User defaults held in memory by the simulated desktop. Like the lifecycle, they are a service
// the running program replaces with a real one, so they stand apart from the world's lock with a
// leaf lock of their own, never held while anything else is called.
class SimUserDefaults final : public UserDefaults {
 public:
  std::optional<DefaultsValue> value(const std::string& key) const override;
  void setValue(const std::string& key, const DefaultsValue& value) override;
  void remove(const std::string& key) override;
  std::optional<DefaultsDomain> persistentDomain(const std::string& name) const override;

  std::size_t size() const;
  // Makes another domain exist with these values.
  void setPersistentDomain(const std::string& name, DefaultsDomain values);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, DefaultsValue> values_;
  std::map<std::string, DefaultsDomain> otherDomains_;
};

}  // namespace tarnwick
