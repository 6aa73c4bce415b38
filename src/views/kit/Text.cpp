#include "views/kit/Text.h"

#include <QLabel>
#include <QTextDocument>

namespace tarnwick {

QLabel* plainLabel(const QString& text, const QFont& font, TextTone tone, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(font);
  setTone(*label, tone);
  return label;
}

void setTone(QWidget& widget, TextTone tone) {
  widget.setForegroundRole(tone == TextTone::secondary ? QPalette::PlaceholderText
                                                       : QPalette::WindowText);
}

QString plainToolTip(const QString& text) {
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QString qtText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tarnwick
