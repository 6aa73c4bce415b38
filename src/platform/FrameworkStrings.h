#pragma once

#include <string>

namespace tarnwick {

// The window framework's own localized strings, in the user's language ("Window" in its table
// "MenuCommands" is the title of the Window menu).
class FrameworkStrings {
 public:
  virtual ~FrameworkStrings() = default;
  // The string for `key` in `table`; `value` when the table has none.
  virtual std::string localizedString(const std::string& key, const std::string& value,
                                      const std::string& table) = 0;
};

}  // namespace tarnwick
