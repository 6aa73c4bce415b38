/*
 * Keeps defaults in memory behind one mutex, with switches that make reads or writes fail. Both
 * setValue and remove go through write, which counts the attempt, changes the values if writes are
 * allowed, and then reports the outcome to the onWritten handlers. Other programs' domains sit in
 * a separate map that these writes do not touch.
 */
#include "platform/sim/SimUserDefaults.h"

namespace tarnwick {

DefaultsRead SimUserDefaults::read(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto bad = unreadable_.find(key); bad != unreadable_.end()) {
    return DefaultsRead::cannotRead(bad->second);
  }
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  return DefaultsRead::found(it->second);
}

void SimUserDefaults::setValue(const std::string& key, const DefaultsValue& value) {
  write(key, value);
}

void SimUserDefaults::remove(const std::string& key) { write(key, std::nullopt); }

bool SimUserDefaults::write(const std::string& key, const std::optional<DefaultsValue>& value) {
  bool saved = false;
  {
    std::lock_guard lock(mutex_);
    // Counted before the outcome is known, so refused writes show in writeCount too.
    ++writes_[key];
    saved = !writesFail_;
    if (saved) {
      // A saved write or removal also ends the unreadable state; a refused one leaves both maps as
      // they were.
      unreadable_.erase(key);
      if (value) {
        values_[key] = *value;
      } else {
        values_.erase(key);
      }
    }
  }
  // Notified after the lock's scope has ended, so a handler that reads or writes here does not
  // meet a mutex still held by this call.
  written_.notify(saved);
  return saved;
}

// Every change is on the simulated disk as soon as it is made.
bool SimUserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  return !writesFail_;
}

Subscription SimUserDefaults::onWritten(std::function<void(bool saved)> handler) {
  return written_.add(std::move(handler));
}

std::optional<DefaultsDomain> SimUserDefaults::persistentDomain(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = otherDomains_.find(name);
  if (it == otherDomains_.end()) return std::nullopt;
  return it->second;
}

void SimUserDefaults::setPersistentDomain(const std::string& name, DefaultsDomain values) {
  std::lock_guard lock(mutex_);
  otherDomains_.insert_or_assign(name, std::move(values));
}

std::size_t SimUserDefaults::size() const {
  std::lock_guard lock(mutex_);
  return values_.size();
}

void SimUserDefaults::setUnreadable(const std::string& key, std::optional<std::string> raw) {
  std::lock_guard lock(mutex_);
  // A key is in at most one of the two maps, so size() does not count unreadable keys.
  values_.erase(key);
  unreadable_.insert_or_assign(key, std::move(raw));
}

void SimUserDefaults::setWritesFail(bool fail) {
  std::lock_guard lock(mutex_);
  writesFail_ = fail;
}

std::size_t SimUserDefaults::writeCount() const {
  std::lock_guard lock(mutex_);
  std::size_t total = 0;
  for (const auto& [key, count] : writes_) total += count;
  return total;
}

std::size_t SimUserDefaults::writeCount(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = writes_.find(key);
  return it == writes_.end() ? 0 : it->second;
}

}  // namespace tarnwick
