#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/Data.h"

namespace tarnwick {

// One stored value: the property-list kinds the program keeps.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, Data>;
using DefaultsDomain = std::map<std::string, DefaultsValue>;

// The user defaults of one domain: a persistent key-value store.
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  virtual std::optional<DefaultsValue> value(const std::string& key) const = 0;
  virtual void setValue(const std::string& key, const DefaultsValue& value) = 0;
  virtual void remove(const std::string& key) = 0;
  // Every value of another domain of the same user, such as an earlier product's; none when
  // that domain does not exist. Read only.
  virtual std::optional<DefaultsDomain> persistentDomain(const std::string& name) const = 0;

  // Typed reads: none when the key is missing or holds another kind of value.
  std::optional<Data> data(const std::string& key) const { return as<Data>(key); }
  std::optional<std::string> string(const std::string& key) const { return as<std::string>(key); }
  std::optional<bool> boolean(const std::string& key) const { return as<bool>(key); }
  std::optional<std::int64_t> integer(const std::string& key) const { return as<std::int64_t>(key); }

 private:
  template <typename T>
  std::optional<T> as(const std::string& key) const {
    auto stored = value(key);
    if (!stored) return std::nullopt;
    if (auto* typed = std::get_if<T>(&*stored)) return *typed;
    return std::nullopt;
  }
};

}  // namespace tarnwick
