#pragma once

#include <QObject>
#include <functional>

namespace tarnwick {

// Wakes the main thread to take up what other threads handed it. It is invoked by name, so
// that nothing but the wake-up itself crosses Qt's event queue.
class MainWaker final : public QObject {
  Q_OBJECT

 public:
  explicit MainWaker(std::function<void()> onWake) : onWake_(std::move(onWake)) {}

  // From any thread.
  void wakeLater();

  Q_INVOKABLE void wake();

 private:
  std::function<void()> onWake_;
};

}  // namespace tarnwick
