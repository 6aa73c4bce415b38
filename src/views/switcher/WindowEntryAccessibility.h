#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace tarnwick {

// The accessibility factory that makes a window card's interface (installed by the first card).
QAccessibleInterface* entryAccessibility(const QString& className, QObject* object);

}  // namespace tarnwick
