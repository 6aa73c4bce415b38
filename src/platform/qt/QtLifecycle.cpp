/*
 * Turns the application object's signals into two events: termination, told once, and activation,
 * told on each change from inactive to active. Both the state and the focus signal lead to the
 * same check, which compares the present state with the remembered one. The application object
 * must exist before this one is made.
 */
#include "platform/qt/QtLifecycle.h"

#include <QGuiApplication>
#include <utility>

namespace tarnwick {

QtLifecycle::QtLifecycle()
    : aboutToQuit_(QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                    QCoreApplication::instance(), [this] { runHandlers(); })) {
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    stateChanged_ = QObject::connect(gui, &QGuiApplication::applicationStateChanged, gui,
                                     [this] { followActivation(); });
    focusChanged_ = QObject::connect(gui, &QGuiApplication::focusWindowChanged, gui,
                                     [this] { followActivation(); });
    // Remembered without telling anyone: starting out active is not a change.
    active_ = isActive();
  }
}

QtLifecycle::~QtLifecycle() {
  // The connections hang on the application object, not on this one, so they would otherwise call
  // into a destroyed object.
  QObject::disconnect(aboutToQuit_);
  QObject::disconnect(stateChanged_);
  QObject::disconnect(focusChanged_);
}

void QtLifecycle::terminate() {
  runHandlers();
  QCoreApplication::quit();
}

Subscription QtLifecycle::onWillTerminate(std::function<void()> handler) {
  return handlers_.add(std::move(handler));
}

bool QtLifecycle::isActive() const {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
      QGuiApplication::applicationState() != Qt::ApplicationActive) {
    return false;
  }
  const QWindow* focus = QGuiApplication::focusWindow();
  // Active without a focus window still counts; the null test also keeps a vanished other window
  // from matching a null focus.
  return !focus || focus != otherApplications_;
}

Subscription QtLifecycle::onDidBecomeActive(std::function<void()> handler) {
  return didBecomeActive_.add(std::move(handler));
}

void QtLifecycle::setOtherApplicationsWindow(QWindow* window) {
  otherApplications_ = window;
  // Brings the remembered state up to date without calling the handlers.
  active_ = isActive();
}

void QtLifecycle::followActivation() {
  const bool before = std::exchange(active_, isActive());
  if (active_ && !before) didBecomeActive_.notify();
}

void QtLifecycle::runHandlers() {
  if (terminated_) return;
  // Set before the handlers run, so that neither a handler calling terminate nor the aboutToQuit
  // after quit runs them again.
  terminated_ = true;
  handlers_.notify();
}

}  // namespace tarnwick
