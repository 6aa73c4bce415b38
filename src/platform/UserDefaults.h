#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Data.h"
#include "platform/runtime/Subscription.h"

namespace tarnwick {

// One stored value: the property-list kinds the program keeps.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, Data>;
using DefaultsDomain = std::map<std::string, DefaultsValue>;

// What a read found under a key. Absent and unreadable differ: a value that is there but cannot
// be read must not be taken for a missing one and written over.
struct DefaultsRead {
  enum class State { absent, present, unreadable };
  State state = State::absent;
  std::optional<DefaultsValue> value;  // when present
  // When unreadable: the stored text as found, when the store could read that much; none when
  // the store as a whole could not be read.
  std::optional<std::string> raw;

  static DefaultsRead found(DefaultsValue value) {
    DefaultsRead read;
    read.state = State::present;
    read.value = std::move(value);
    return read;
  }
  static DefaultsRead cannotRead(std::optional<std::string> raw = std::nullopt) {
    DefaultsRead read;
    read.state = State::unreadable;
    read.raw = std::move(raw);
    return read;
  }

  bool absent() const { return state == State::absent; }
  bool unreadable() const { return state == State::unreadable; }

  friend bool operator==(const DefaultsRead&, const DefaultsRead&) = default;
};

// The user defaults of one domain: a persistent key-value store. Changes are seen by the next
// read at once; a store may put them on disk a little later (synchronize() does it now).
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  virtual DefaultsRead read(const std::string& key) const = 0;
  // A change the store would refuse to read back (one that makes its file too large) is refused:
  // onWritten hears false, as for a write that failed.
  virtual void setValue(const std::string& key, const DefaultsValue& value) = 0;
  virtual void remove(const std::string& key) = 0;
  // Puts every pending change on disk now. True when every change made before the call (on this
  // thread, and on others before it) is on disk; false when one of them is not: its write
  // failed now or earlier, and the change was dropped. Setting a value the store already holds is
  // a change of this thread's too.
  virtual bool synchronize() = 0;
  // Called on the main thread after changes were put on disk (true) or could not be (false), and
  // after a file the store found not whole was kept (true; unreadableFileCopies() names it). A
  // failed write drops the changes it carried, and only those: the store is again what is on
  // disk, with the changes made after the write began.
  virtual Subscription onWritten(std::function<void(bool saved)> handler) = 0;
  // The value of `key` as it is on disk: changes not written yet do not count.
  virtual DefaultsRead readSaved(const std::string& key) const { return read(key); }
  // Reads what someone else stored meanwhile (a hand edit, a file that could not be read
  // before), when the store can tell cheaply that there is something; never waits for a write
  // under way. True when values may have changed.
  virtual bool readAgainIfChanged() { return false; }
  // The store's files found not whole in this run, in order, for the user to be told: each one's
  // copy kept beside it (its file name), or an empty name while no copy could be made.
  virtual std::vector<std::string> unreadableFileCopies() const { return {}; }
  // Every value of another domain of the same user, such as an earlier product's; none when
  // that domain does not exist. Read only.
  virtual std::optional<DefaultsDomain> persistentDomain(const std::string& name) const = 0;
  // The name of that domain's file when it exists but could not be read whole (some of its
  // values are missing from persistentDomain); it is left as it is.
  virtual std::optional<std::string> unreadablePersistentDomain(const std::string&) const {
    return std::nullopt;
  }

  // The value, or none when it is missing or unreadable.
  std::optional<DefaultsValue> value(const std::string& key) const { return read(key).value; }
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
