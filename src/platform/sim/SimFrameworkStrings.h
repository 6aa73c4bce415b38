#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "platform/FrameworkStrings.h"

namespace tarnwick {

// The window framework's strings in the simulated user's language: empty (every lookup gives
// its default, as in English) until a world sets some.
class SimFrameworkStrings final : public FrameworkStrings {
 public:
  std::string localizedString(const std::string& key, const std::string& value,
                              const std::string& table) override {
    std::lock_guard lock(mutex_);
    auto it = strings_.find({table, key});
    return it == strings_.end() ? value : it->second;
  }

  void set(const std::string& table, const std::string& key, std::string value) {
    std::lock_guard lock(mutex_);
    strings_[{table, key}] = std::move(value);
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> strings_;
};

}  // namespace tarnwick
