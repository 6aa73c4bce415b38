#pragma once

#include <QAbstractButton>

#include "views/kit/Symbols.h"

namespace tarnwick {

// A button drawn as a link: its text in the tint (the accent unless told), no bezel.
class LinkButton : public QAbstractButton {
 public:
  explicit LinkButton(const QString& text, const QFont& font, QWidget* parent = nullptr);

  void setTint(ThemeColor tint);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemeColor tint_;
};

}  // namespace tarnwick
