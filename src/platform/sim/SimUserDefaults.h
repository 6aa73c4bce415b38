#pragma once

#include <map>
#include <mutex>

#include "platform/UserDefaults.h"

namespace tarnwick {

// User defaults held in memory by the simulated desktop.
class SimUserDefaults final : public UserDefaults {
 public:
  std::optional<DefaultsValue> value(const std::string& key) const override;
  void setValue(const std::string& key, const DefaultsValue& value) override;
  void remove(const std::string& key) override;

  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, DefaultsValue> values_;
};

}  // namespace tarnwick
