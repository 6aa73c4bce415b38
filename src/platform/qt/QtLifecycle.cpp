#include "platform/qt/QtLifecycle.h"

#include <QCoreApplication>

namespace tarnwick {

QtLifecycle::QtLifecycle()
    : aboutToQuit_(QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                    QCoreApplication::instance(), [this] { runHandlers(); })) {}

QtLifecycle::~QtLifecycle() { QObject::disconnect(aboutToQuit_); }

void QtLifecycle::terminate() {
  runHandlers();
  QCoreApplication::quit();
}

Subscription QtLifecycle::onWillTerminate(std::function<void()> handler) {
  return handlers_.add(std::move(handler));
}

void QtLifecycle::runHandlers() {
  if (terminated_) return;
  terminated_ = true;
  handlers_.notify();
}

}  // namespace tarnwick
