#pragma once

#include <QPushButton>
#include <string>
#include <string_view>

#include "views/kit/Symbols.h"

class QPainter;

namespace tarnwick {

// A push button as the platform draws one: a rounded face with a hairline border and a soft
// shadow, its title centred. The default button (the one Return presses) is filled with the
// accent (or the tint given); a destructive one has a red title. A system symbol may stand
// before the title; a button with a menu shows a chevron after it. Named by its title.
class PushButton : public QPushButton {
 public:
  enum class Size { regular, large };

  explicit PushButton(const QString& title, Size size = Size::regular, QWidget* parent = nullptr);

  void setDestructive(bool destructive);
  bool isDestructive() const { return destructive_; }
  void setSymbol(std::string_view name);
  // The fill of the default button; the accent unless set.
  void setTint(ThemeColor tint);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Size size_;
  bool destructive_ = false;
  std::string symbol_;
  ThemeColor tint_;
};

// The face of the platform's buttons and pop-up buttons in `rect`: pressed darkens it.
void paintButtonFace(QPainter& painter, const QRectF& rect, bool pressed, bool filledWithAccent,
                     bool focused, const QWidget& widget, const QColor& fillTint = QColor());

}  // namespace tarnwick
