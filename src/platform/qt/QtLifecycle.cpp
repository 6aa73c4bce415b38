#include "platform/qt/QtLifecycle.h"

#include <QGuiApplication>

namespace tarnwick {

QtLifecycle::QtLifecycle()
    : aboutToQuit_(QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                    QCoreApplication::instance(), [this] { runHandlers(); })) {
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    stateChanged_ = QObject::connect(gui, &QGuiApplication::applicationStateChanged, gui,
                                     [this](Qt::ApplicationState state) {
                                       if (state == Qt::ApplicationActive) didBecomeActive_.notify();
                                     });
  }
}

QtLifecycle::~QtLifecycle() {
  QObject::disconnect(aboutToQuit_);
  QObject::disconnect(stateChanged_);
}

void QtLifecycle::terminate() {
  runHandlers();
  QCoreApplication::quit();
}

Subscription QtLifecycle::onWillTerminate(std::function<void()> handler) {
  return handlers_.add(std::move(handler));
}

bool QtLifecycle::isActive() const {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
         QGuiApplication::applicationState() == Qt::ApplicationActive;
}

Subscription QtLifecycle::onDidBecomeActive(std::function<void()> handler) {
  return didBecomeActive_.add(std::move(handler));
}

void QtLifecycle::runHandlers() {
  if (terminated_) return;
  terminated_ = true;
  handlers_.notify();
}

}  // namespace tarnwick
