#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// The objects of one kind in a simulated world (applications, keyboards, mice), in the order
// they were added, each found by its key (`&T::pid`, `&T::registryID`). Guarded by the world's
// lock: every function but update() takes the caller's proof of holding it.
//
// update() runs a caller's change outside the lock, so the change may read the world or change
// it too: it changes a copy, and the copy is written back under the lock if the object was not
// changed meanwhile; otherwise the change runs again on a fresh copy. A change may therefore run
// more than once when threads race, and should do no more than change the object it is given.
// A change of the same object made from inside a change, on its thread, goes into the copy
// being changed, so neither is lost; reads from inside a change see the world without it.
template <typename T, auto keyMember>
class SimObjects {
 public:
  using Key = std::remove_cvref_t<decltype(std::declval<const T&>().*keyMember)>;

  explicit SimObjects(SimWorldLock& lock) : lock_(lock) {}
  SimObjects(const SimObjects&) = delete;
  SimObjects& operator=(const SimObjects&) = delete;

  const T* find(const SimLocked&, const Key& key) const {
    const Entry* entry = entryOf(key);
    return entry ? &entry->object : nullptr;
  }
  template <typename Predicate>
  const T* findIf(const SimLocked&, Predicate predicate) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&predicate](const Entry& entry) { return predicate(entry.object); });
    return it == entries_.end() ? nullptr : &it->object;
  }
  std::vector<T> all(const SimLocked&) const {
    std::vector<T> objects;
    objects.reserve(entries_.size());
    for (const Entry& entry : entries_) objects.push_back(entry.object);
    return objects;
  }
  // Visits each object in order, without copying.
  template <typename Visit>
  void forEach(const SimLocked&, Visit visit) const {
    for (const Entry& entry : entries_) visit(entry.object);
  }
  std::vector<Key> keys(const SimLocked&) const {
    std::vector<Key> keys;
    keys.reserve(entries_.size());
    for (const Entry& entry : entries_) keys.push_back(entry.object.*keyMember);
    return keys;
  }

  const T& add(const SimLocked& locked, T object) {
    locked.noteChange();
    entries_.push_back({std::move(object), nextStamp_++});
    return entries_.back().object;
  }
  // The object taken out; none when there was none.
  std::optional<T> remove(const SimLocked& locked, const Key& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&key](const Entry& entry) { return entry.object.*keyMember == key; });
    if (it == entries_.end()) return std::nullopt;
    locked.noteChange();
    std::optional<T> gone = std::move(it->object);
    entries_.erase(it);
    return gone;
  }

  // Changes one object (see above); false when there is none with that key, or it was removed
  // while the change ran.
  bool update(const Key& key, const std::function<void(T&)>& change) {
    for (const Changing& changing : changingOnThisThread()) {
      if (changing.objects == this && changing.key == key) {
        change(*changing.copy);
        return true;
      }
    }
    for (;;) {
      std::optional<T> copy;
      std::uint64_t stamp = 0;
      {
        SimLocked locked(lock_);
        const Entry* entry = entryOf(key);
        if (!entry) return false;
        copy = entry->object;
        stamp = entry->stamp;
      }
      {
        const ChangingScope scope({this, key, &*copy});
        change(*copy);
      }
      SimLocked locked(lock_);
      Entry* entry = entryOf(key);
      if (!entry) return false;
      if (entry->stamp != stamp) continue;  // changed meanwhile: again, on what it is now
      entry->object = std::move(*copy);
      entry->stamp = nextStamp_++;
      locked.noteChange();
      return true;
    }
  }

  // Changes one object in place while the caller holds the lock, for a change that must be one
  // moment of the world together with other state the lock guards (a window and its display's
  // Spaces). `change` must not call into the world. False when there is none with that key.
  template <typename Change>
  bool changeHeld(const SimLocked& locked, const Key& key, Change change) {
    Entry* entry = entryOf(key);
    if (!entry) return false;
    change(entry->object);
    entry->stamp = nextStamp_++;  // an update() running meanwhile starts again on this version
    locked.noteChange();
    return true;
  }

 private:
  struct Entry {
    T object;
    std::uint64_t stamp = 0;  // unique to each version of each object, so a re-added one differs
  };
  // A change running on this thread, and the copy it changes.
  struct Changing {
    const SimObjects* objects = nullptr;
    Key key{};
    T* copy = nullptr;
  };
  class ChangingScope {
   public:
    explicit ChangingScope(Changing changing) { changingOnThisThread().push_back(changing); }
    ~ChangingScope() { changingOnThisThread().pop_back(); }
    ChangingScope(const ChangingScope&) = delete;
    ChangingScope& operator=(const ChangingScope&) = delete;
  };

  static std::vector<Changing>& changingOnThisThread() {
    thread_local std::vector<Changing> changing;
    return changing;
  }

  const Entry* entryOf(const Key& key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&key](const Entry& entry) { return entry.object.*keyMember == key; });
    return it == entries_.end() ? nullptr : &*it;
  }
  Entry* entryOf(const Key& key) {
    return const_cast<Entry*>(std::as_const(*this).entryOf(key));
  }

  SimWorldLock& lock_;
  std::vector<Entry> entries_;
  std::uint64_t nextStamp_ = 1;
};

}  // namespace tarnwick
