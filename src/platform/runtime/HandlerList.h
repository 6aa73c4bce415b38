#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/Subscription.h"

namespace tarnwick {

// Handlers registered with a Subscription each. notify() calls the handlers registered when it
// began, outside the list's lock, so a handler may register or unregister others (or itself);
// one unregistered meanwhile is not called. The list may go before its subscriptions.
template <typename... Args>
class HandlerList {
 public:
  using Handler = std::function<void(Args...)>;

  HandlerList() = default;
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;

  Subscription add(Handler handler) {
    auto entry = std::make_shared<Entry>(std::move(handler));
    std::uint64_t id = 0;
    {
      std::lock_guard lock(state_->mutex);
      id = state_->nextID++;
      state_->entries.emplace(id, entry);
    }
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
      if (auto state = weak.lock()) state->remove(id);
    });
  }

  void notify(Args... args) const {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(state_->mutex);
      snapshot.reserve(state_->entries.size());
      for (const auto& [id, entry] : state_->entries) snapshot.push_back(entry);
    }
    for (const auto& entry : snapshot) {
      if (entry->active()) entry->handler(args...);
    }
  }

  bool empty() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.empty();
  }

 private:
  struct Entry {
    explicit Entry(Handler h) : handler(std::move(h)) {}
    bool active() const {
      std::lock_guard lock(mutex);
      return registered;
    }
    Handler handler;
    mutable std::mutex mutex;
    bool registered = true;
  };
  struct State {
    void remove(std::uint64_t id) {
      std::shared_ptr<Entry> entry;
      {
        std::lock_guard lock(mutex);
        auto it = entries.find(id);
        if (it == entries.end()) return;
        entry = std::move(it->second);
        entries.erase(it);
      }
      std::lock_guard lock(entry->mutex);
      entry->registered = false;
    }
    mutable std::mutex mutex;
    std::uint64_t nextID = 0;
    std::map<std::uint64_t, std::shared_ptr<Entry>> entries;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tarnwick
