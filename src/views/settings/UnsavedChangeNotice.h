#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tarnwick {

// The message a page shows when a change made on it could not be saved, and was undone: a card
// that floats over the page area (the content view places it) with the warning symbol, the
// message and "Dismiss". Floating, it moves nothing on the page as it comes and goes.
class UnsavedChangeNotice : public QWidget {
 public:
  explicit UnsavedChangeNotice(QWidget* parent = nullptr);

  void setMessage(const QString& message);
  // Shows the notice, over its siblings, and has assistive technology read it out.
  void tell();

  QLabel* message() const { return message_; }
  QAbstractButton* dismissButton() const { return dismiss_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void followAppearance();

  QLabel* message_;
  QAbstractButton* dismiss_;
};

}  // namespace tarnwick
