#pragma once

#include <QFont>
#include <QString>
#include <string_view>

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

void setTone(QWidget& widget, TextTone tone);

// A tooltip showing `text` verbatim. Tooltips read markup when a text looks like it, so an outside
// text goes in escaped, as one line.
QString plainToolTip(const QString& text);

// A UTF-8 text of the program as a Qt string.
QString qtText(std::string_view text);

}  // namespace tarnwick
