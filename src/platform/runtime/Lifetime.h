#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace tarnwick {

// Tells work handed out by an owner whether the owner is still there.
class LifetimeToken {
 public:
  LifetimeToken() = default;
  bool isAlive() const { return alive_ && alive_->load(std::memory_order_acquire); }

 private:
  friend class Lifetime;
  explicit LifetimeToken(std::shared_ptr<const std::atomic<bool>> alive)
      : alive_(std::move(alive)) {}
  std::shared_ptr<const std::atomic<bool>> alive_;
};

// The owner's side of LifetimeToken, for owners that live on the main thread and hand out work
// that runs there too (timers, callbacks, hops back from a queue): the token is checked on the
// thread the owner dies on, so a true answer holds for the whole call. Keep it as the owner's
// last member, so tokens expire before the other members go. Work that runs on a queue while
// its owner may die on the main thread reaches the state it needs through a std::weak_ptr
// instead, locked for the length of the task.
class Lifetime {
 public:
  Lifetime() = default;
  ~Lifetime() { alive_->store(false, std::memory_order_release); }
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  LifetimeToken token() const { return LifetimeToken(alive_); }
  // Every token handed out so far reports the owner gone; later tokens are alive again.
  void invalidate() {
    alive_->store(false, std::memory_order_release);
    alive_ = std::make_shared<std::atomic<bool>>(true);
  }

  // `callable` wrapped so that it does nothing once the owner is gone.
  template <typename Callable>
  auto guard(Callable callable) const {
    return [token = token(), callable = std::move(callable)](auto&&... args) {
      if (token.isAlive()) callable(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace tarnwick
