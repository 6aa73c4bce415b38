#pragma once

#include <QString>
#include <QWidget>

#include "views/kit/Text.h"

namespace tarnwick {

// One line of an outside text (an application's name or identifier, a rule's title) that fits
// its column: cut with an ellipsis where the column ends, never widening the column, and drawn
// from the column's left edge whatever the text's direction. Read by accessibility as its text.
class ElidedText : public QWidget {
 public:
  ElidedText(const QString& text, const QFont& font, TextTone tone = TextTone::primary,
             QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  // What the current width shows.
  const QString& shownText() const { return shown_; }
  bool isElided() const { return shown_ != text_; }

  // The whole text's width, as a preference; the minimum is an ellipsis, so a long text never
  // makes its page wider.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void elide();

  QString text_;
  QString shown_;
};

}  // namespace tarnwick
