#pragma once

#include <map>
#include <utility>

#include "platform/FrameworkStrings.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// The window framework's strings in the simulated user's language: empty (every lookup gives
// its default, as in English) until a world sets some.
class SimFrameworkStrings final : public FrameworkStrings {
 public:
  explicit SimFrameworkStrings(SimWorldLock& lock) : lock_(lock) {}

  std::string localizedString(const std::string& key, const std::string& value,
                              const std::string& table) override {
    SimLocked locked(lock_);
    auto it = strings_.find({table, key});
    return it == strings_.end() ? value : it->second;
  }

  void set(const std::string& table, const std::string& key, std::string value) {
    SimLocked locked(lock_);
    strings_[{table, key}] = std::move(value);
  }

 private:
  SimWorldLock& lock_;
  std::map<std::pair<std::string, std::string>, std::string> strings_;
};

}  // namespace tarnwick
