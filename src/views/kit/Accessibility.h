#pragma once

#include <QString>

class QAbstractButton;
class QAccessibleInterface;
class QObject;
class QWidget;

namespace tarnwick {

// What Qt's accessibility does not say on its own for the kit's views.

// A decorative view (a logo, a numbered circle, a picture) is left out of the accessible tree:
// the widget that holds it lists no child for it, and asked directly it answers as an invisible
// element without a role or children. Call it in the view's constructor.
void markDecorative(QWidget& widget);
bool isDecorative(const QObject& object);

// The value assistive technology reads for a button that shows a choice (a pull-down menu
// button's title). Set it before the button is first shown.
void setAccessibleValue(QAbstractButton& button, const QString& value);
QString accessibleValue(const QAbstractButton& button);

// A view that describes itself to assistive technology (a list that draws its rows) gives the
// function that makes its interface. Set it in the constructor, before anyone asks.
using AccessibleMaker = QAccessibleInterface* (*)(QWidget* widget);
void setAccessibleMaker(QWidget& widget, AccessibleMaker maker);

}  // namespace tarnwick
