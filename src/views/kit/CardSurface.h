#pragma once

#include <QWidget>

namespace tarnwick {

// The card that groups settings: a continuous rounded rectangle of radius 12 filled with the card
// colour, its content on it, and over the content a 1-point hairline border drawn inside the edge
// that lets every click through. The card adds no padding: its content brings its own (rows are
// padded by SettingRow).
class CardSurface : public QWidget {
 public:
  explicit CardSurface(QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  class Outline;
  QWidget* content_;
  Outline* outline_ = nullptr;
};

// Puts `content` on a card.
CardSurface* cardSurface(QWidget* content);

}  // namespace tarnwick
