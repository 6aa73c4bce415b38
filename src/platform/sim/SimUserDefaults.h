#pragma once

#include <map>
#include <mutex>
#include <set>

#include "platform/UserDefaults.h"
#include "platform/runtime/HandlerList.h"

namespace tarnwick {

// User defaults held in memory by the simulated desktop. Like the lifecycle, they are a service
// the running program replaces with a real one, so they stand apart from the world's lock with a
// leaf lock of their own, never held while anything else is called.
//
// Every change is one write to the simulated disk. Knobs: a key whose stored value cannot be
// read, and a disk that refuses writes (the change is dropped and onWritten hears false).
class SimUserDefaults final : public UserDefaults {
 public:
  DefaultsRead read(const std::string& key) const override;
  void setValue(const std::string& key, const DefaultsValue& value) override;
  void remove(const std::string& key) override;
  bool synchronize() override;
  Subscription onWritten(std::function<void(bool saved)> handler) override;
  std::optional<DefaultsDomain> persistentDomain(const std::string& name) const override;

  std::size_t size() const;
  // Makes another domain exist with these values.
  void setPersistentDomain(const std::string& name, DefaultsDomain values);

  // --- Knobs ---
  // The value under `key` reads as unreadable, with `raw` as its text, until it is set or removed.
  void setUnreadable(const std::string& key, std::optional<std::string> raw = std::nullopt);
  // Whether writes fail.
  void setWritesFail(bool fail);
  // The writes made so far, failed ones included.
  std::size_t writeCount() const;
  std::size_t writeCount(const std::string& key) const;

 private:
  bool write(const std::string& key, const std::optional<DefaultsValue>& value);

  mutable std::mutex mutex_;
  std::map<std::string, DefaultsValue> values_;
  std::map<std::string, std::optional<std::string>> unreadable_;
  std::map<std::string, DefaultsDomain> otherDomains_;
  std::map<std::string, std::size_t> writes_;
  bool writesFail_ = false;
  HandlerList<bool> written_;
};

}  // namespace tarnwick
