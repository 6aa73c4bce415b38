#include "platform/qt/QtLifecycle.h"

#include <QCoreApplication>

namespace tarnwick {

QtLifecycle::QtLifecycle() {
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                   QCoreApplication::instance(), [this] { runHandlers(); });
}

void QtLifecycle::terminate() {
  runHandlers();
  QCoreApplication::quit();
}

void QtLifecycle::onWillTerminate(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }

void QtLifecycle::runHandlers() {
  if (terminated_) return;
  terminated_ = true;
  for (auto& handler : handlers_) handler();
}

}  // namespace tarnwick
