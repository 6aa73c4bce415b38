#pragma once

#include <functional>
#include <utility>

namespace tarnwick {

// The handle of a registration (a handler, an observer, a notification): destroying or
// resetting it unregisters. Whatever it unregisters from may already be gone; the function it
// holds must then do nothing.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unregister) : unregister_(std::move(unregister)) {}
  ~Subscription() { reset(); }

  Subscription(Subscription&& other) noexcept : unregister_(std::exchange(other.unregister_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      unregister_ = std::exchange(other.unregister_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  // Unregisters now; later calls do nothing.
  void reset() {
    if (auto unregister = std::exchange(unregister_, {})) unregister();
  }
  bool isActive() const { return static_cast<bool>(unregister_); }

 private:
  std::function<void()> unregister_;
};

}  // namespace tarnwick
