#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QWidget>
#include <functional>
#include <string_view>

#include "views/kit/Theme.h"

class QPainter;

namespace tarnwick {

// A colour chosen for the appearance a view is painted in (Theme::accent, or a fixed colour).
using ThemeColor = std::function<QColor(Appearance)>;

// The secondary text colour of whichever appearance a view is painted in.
ThemeColor secondaryTextColour();

// The glyph of a system symbol as text in the symbol font; empty for an unknown name.
QString symbolText(std::string_view name);

// Draws a system symbol at `size` points, centred in `box`. An unknown name draws nothing.
void paintSymbol(QPainter& painter, const QRectF& box, std::string_view name, int size,
                 QFont::Weight weight, const QColor& color);

// The side of the square a symbol of `size` points is drawn in.
qreal symbolExtent(int size);

// A system symbol as an icon for menus and buttons, drawn sharp at twice the resolution.
QIcon symbolIcon(std::string_view name, int size, const QColor& color);

// A system symbol shown as a view of its own, in a colour of the theme. Decorative: it takes no
// focus and no clicks.
class SymbolView : public QWidget {
 public:
  SymbolView(std::string_view name, int size, QFont::Weight weight, ThemeColor color,
             QWidget* parent = nullptr);

  void setSymbol(std::string_view name);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string name_;
  int size_;
  QFont::Weight weight_;
  ThemeColor color_;
};

}  // namespace tarnwick
