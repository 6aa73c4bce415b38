#pragma once

// Waiting in tests whose work runs on real threads and comes back through Qt's event loop.

#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace tarnwick {

// Runs the main event loop until `done` says so, or for `limit`; the long default only ends a
// broken test.
template <typename Done>
bool spinUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(static_cast<int>(limit.count()), &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// Runs the main event loop for `duration`, so that work in flight gets its chance to go wrong.
inline void spinFor(std::chrono::milliseconds duration) {
  spinUntil([] { return false; }, duration);
}

}  // namespace tarnwick
