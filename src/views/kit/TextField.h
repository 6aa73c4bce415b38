#pragma once

#include <QWidget>

class QLineEdit;

namespace tarnwick {

// A text field with a rounded border: the platform's rounded-border style, drawn in the theme's
// colours so it follows the appearance. The text and its prompt come from the line edit inside.
class TextField : public QWidget {
 public:
  explicit TextField(const QString& prompt, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* edit_;
};

}  // namespace tarnwick
