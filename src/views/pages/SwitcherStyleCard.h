#pragma once

#include <QAbstractButton>
#include <string>
#include <string_view>

namespace tarnwick {

// One presentation style as a card to click: its symbol, title and hint, and a check mark while
// it is the chosen style. Named by its title; checked while chosen.
class SwitcherStyleCard : public QAbstractButton {
 public:
  SwitcherStyleCard(std::string_view symbol, const QString& title, const QString& hint,
                    QWidget* parent = nullptr);

  QString hint() const { return hint_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  QString hint_;
};

}  // namespace tarnwick
