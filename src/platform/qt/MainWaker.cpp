/*
 * Runs the stored handler from the event loop of the thread the object lives in.
 */
#include "platform/qt/MainWaker.h"

namespace tarnwick {

void MainWaker::wakeLater() { QMetaObject::invokeMethod(this, "wake", Qt::QueuedConnection); }

void MainWaker::wake() { onWake_(); }

}  // namespace tarnwick
