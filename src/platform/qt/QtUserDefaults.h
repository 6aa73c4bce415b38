#pragma once

#include <memory>

#include "platform/UserDefaults.h"

class QSettings;

namespace tarnwick {

// User defaults kept by QSettings in the user's configuration folder, one file per domain.
class QtUserDefaults final : public UserDefaults {
 public:
  // `domain` names the store, such as "app.tarnwick.mac".
  explicit QtUserDefaults(const std::string& domain);
  // A store in an explicit file, for tests.
  static std::unique_ptr<QtUserDefaults> atPath(const std::string& path);
  ~QtUserDefaults() override;

  std::optional<DefaultsValue> value(const std::string& key) const override;
  void setValue(const std::string& key, const DefaultsValue& value) override;
  void remove(const std::string& key) override;
  // The domain's file beside this store's own.
  std::optional<DefaultsDomain> persistentDomain(const std::string& name) const override;

 private:
  explicit QtUserDefaults(std::unique_ptr<QSettings> settings);
  std::unique_ptr<QSettings> settings_;
};

}  // namespace tarnwick
