#pragma once

#include <QPushButton>
#include <string>
#include <string_view>

class QPainter;

namespace tarnwick {

// A push button as the platform draws one: a rounded face with a hairline border and a soft
// shadow, its title centred. The default button (the one Return presses) is filled with the
// accent; a destructive one has a red title. Named by its title.
class PushButton : public QPushButton {
 public:
  enum class Size { regular, large };

  explicit PushButton(const QString& title, Size size = Size::regular, QWidget* parent = nullptr);

  // A system symbol before the title, drawn in the title's colour.
  void setSymbol(std::string_view symbol);
  void setDestructive(bool destructive);
  bool isDestructive() const { return destructive_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Size size_;
  std::string symbol_;
  bool destructive_ = false;
};

// The face of the platform's buttons and pop-up buttons in `rect`: pressed darkens it.
void paintButtonFace(QPainter& painter, const QRectF& rect, bool pressed, bool filledWithAccent,
                     bool focused, const QWidget& widget);

}  // namespace tarnwick
