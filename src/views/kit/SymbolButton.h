#pragma once

#include <QAbstractButton>
#include <string>
#include <string_view>

#include "views/kit/Symbols.h"

namespace tarnwick {

// A borderless button that is only a system symbol (a panel's close button). Its accessible
// name is given, since it shows no text.
class SymbolButton : public QAbstractButton {
 public:
  SymbolButton(std::string_view symbol, int size, ThemeColor color, const QString& accessibleName,
               QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  int size_;
  ThemeColor color_;
};

}  // namespace tarnwick
