#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>

#include "views/kit/Theme.h"

class QLabel;
class QWidget;

namespace tarnwick {

// The text levels of the views. Secondary text is painted with the palette's placeholder role,
// which Theme::palette fills with the secondary colour of each appearance.
enum class TextTone { primary, secondary };

// A label showing `text` verbatim: never read as rich text, whatever it holds, since the texts of
// the views include names and titles that come from outside.
QLabel* plainLabel(const QString& text, const QFont& font, TextTone tone = TextTone::primary,
                   QWidget* parent = nullptr);

// A plain label whose text wraps at word boundaries. It remembers its size hints and its heights
// for the last widths asked, for its text and the one before, until its font or margins change:
// Qt's layouts ask every wrapped label again at each layout pass, and QLabel lays its text out
// anew for each answer, which made text shaping most of the settings window's work whenever
// anything in it changed.
QLabel* wrappedLabel(const QString& text, const QFont& font, TextTone tone = TextTone::primary,
                     QWidget* parent = nullptr);

void setTone(QWidget& widget, TextTone tone);

// Sets the text of a one-line label that shows a changing value (a count, a number), keeping the
// label at the size of its text: a new value as wide as the last lays out nothing around it, where
// QLabel would have its window laid out again at every change. Not for wrapped or elided labels.
void setSteadyText(QLabel& label, const QString& text);

// One line of text in a colour of the theme (the accent, a named colour), which follows the
// appearance. Read by accessibility as its text unless named otherwise.
class TintedText : public QWidget {
 public:
  TintedText(const QString& text, const QFont& font, std::function<QColor(Appearance)> tint,
             QWidget* parent = nullptr);

  QString text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  std::function<QColor(Appearance)> tint_;
};

// A tooltip showing `text` verbatim. Tooltips read markup when a text looks like it, so an outside
// text goes in escaped, as one line.
QString plainToolTip(const QString& text);

// A UTF-8 text of the program as a Qt string.
QString qtText(std::string_view text);

// An outside text as a menu entry's label: menus read "&" as a mnemonic marker, so a name's own
// "&" is doubled to stay a character.
QString menuText(std::string_view text);

}  // namespace tarnwick
