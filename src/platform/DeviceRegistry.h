#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnwick {

// An entry of the I/O registry, named by its registry entry ID. The ID stays a valid name after
// the entry is gone: every call then finds nothing.
using RegistryEntryID = std::uint64_t;

// A registry property as the system types it. Callers check the kind they expect: a value of
// another kind is as good as absent.
class RegistryValue {
 public:
  using Array = std::vector<RegistryValue>;
  using Dictionary = std::vector<std::pair<std::string, RegistryValue>>;

  RegistryValue(bool value) : value_(value) {}
  template <std::integral Integer>
  RegistryValue(Integer value) : value_(static_cast<std::int64_t>(value)) {}
  RegistryValue(std::string value) : value_(std::move(value)) {}
  RegistryValue(const char* value) : value_(std::string(value)) {}
  RegistryValue(Array value) : value_(std::move(value)) {}
  RegistryValue(Dictionary value) : value_(std::move(value)) {}

  const bool* boolean() const { return std::get_if<bool>(&value_); }
  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value_); }
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }

  // A dictionary's member; none for a missing key or a value that is no dictionary.
  const RegistryValue* member(std::string_view key) const {
    if (const auto* entries = dictionary()) {
      for (const auto& [name, value] : *entries) {
        if (name == key) return &value;
      }
    }
    return nullptr;
  }

  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;

 private:
  std::variant<bool, std::int64_t, std::string, Array, Dictionary> value_;
};

// Notification types and registry planes by their system names.
namespace RegistryName {
inline constexpr std::string_view terminatedNotification = "IOServiceTerminate";
inline constexpr std::string_view servicePlane = "IOService";
}  // namespace RegistryName

// One service a notification iterator yields.
struct IteratedService {
  std::optional<RegistryEntryID> entryID;  // none when the ID cannot be read
};

// The services a matching notification collected. Draining it to the end arms the
// notification: its callback runs again only once the iterator was drained.
class ServiceIterator {
 public:
  virtual ~ServiceIterator() = default;
  virtual std::optional<IteratedService> next() = 0;
};

// Receives matching notifications. Destroying the port ends its notifications; nothing it
// registered is called afterwards.
class NotificationPort {
 public:
  virtual ~NotificationPort() = default;

  // Delivers the port's notifications as tasks on the main dispatch queue.
  virtual void deliverOnMainQueue() = 0;

  // Registers `callback` for services of `serviceClass` (or a subclass) that reach the state
  // `type` names. The returned iterator is empty until it is drained once; destroying it
  // releases the notification. None when registration fails.
  virtual std::unique_ptr<ServiceIterator> addMatchingNotification(
      std::string_view type, std::string_view serviceClass,
      std::function<void(ServiceIterator&)> callback) = 0;
};

// Reading the I/O registry: entries, their classes, properties and parents.
class DeviceRegistry {
 public:
  virtual ~DeviceRegistry() = default;

  // A notification port on the main I/O port; none when one cannot be made.
  virtual std::unique_ptr<NotificationPort> createNotificationPort() = 0;

  // The registered service whose entry ID is `id`; none when there is none.
  virtual std::optional<RegistryEntryID> matchingService(RegistryEntryID id) = 0;

  // Whether the entry is an instance of the class or of a subclass of it.
  virtual bool conformsTo(RegistryEntryID entry, std::string_view className) = 0;

  // The property by key; none when the entry does not have it.
  virtual std::optional<RegistryValue> property(RegistryEntryID entry, std::string_view key) = 0;

  // The entry's parent in the plane; none at the root or for a plane it is not in.
  virtual std::optional<RegistryEntryID> parent(RegistryEntryID entry, std::string_view plane) = 0;
};

}  // namespace tarnwick
