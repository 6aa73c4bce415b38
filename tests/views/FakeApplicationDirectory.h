#pragma once

#include <map>
#include <optional>
#include <string>

#include "views/editors/ApplicationNamesModel.h"

namespace tarnwick {

// The applications a test says run or are installed, by bundle identifier; counts the questions.
class FakeApplicationDirectory final : public ApplicationDirectory {
 public:
  std::map<std::string, Running> running;
  std::map<std::string, std::string> installed;

  std::optional<Running> firstRunning(const std::string& bundle) override {
    const auto found = running.find(bundle);
    if (found == running.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> installedLocation(const std::string& bundle) override {
    const auto found = installed.find(bundle);
    if (found == installed.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace tarnwick
