#pragma once

#include <QAbstractButton>

namespace tarnwick {

// One of the keyboard preview's two chips: a dot (mint while its side is shown), its title in
// small tracked capitals and the chord as text. Clicking it shows its side of the rule.
class ChordChip : public QAbstractButton {
 public:
  explicit ChordChip(QWidget* parent = nullptr);

  void setContent(const QString& title, const QString& chord);
  QString title() const { return title_; }
  QString chord() const { return chord_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString chord_;
};

}  // namespace tarnwick
