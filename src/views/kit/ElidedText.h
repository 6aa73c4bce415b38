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
  const QString& shownText() const;
  bool isElided() const { return shownText() != text_; }

  // The whole text's width, as a preference; the minimum is an ellipsis, so a long text never
  // makes its page wider.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString text_;
  // What fits `shownWidth_`, cut when first asked for at a width.
  mutable QString shown_;
  mutable int shownWidth_ = -1;
};

}  // namespace tarnwick
