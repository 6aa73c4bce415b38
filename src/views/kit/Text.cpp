#include "views/kit/Text.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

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

void setSteadyText(QLabel& label, const QString& text) {
  if (label.text() == text) return;
  // A widget of a fixed size asks its parents for no layout when its text changes.
  label.setText(text);
  const QSize size = label.sizeHint();
  if (label.minimumSize() != size || label.maximumSize() != size) label.setFixedSize(size);
}

TintedText::TintedText(const QString& text, const QFont& font, std::function<QColor(Appearance)> tint,
                       QWidget* parent)
    : QWidget(parent), text_(text), tint_(std::move(tint)) {
  setFont(font);
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TintedText::sizeHint() const {
  const QFontMetricsF metrics(font());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

void TintedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  painter.setPen(tint_(Theme::appearance(*this)));
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

QString plainToolTip(const QString& text) {
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

QString qtText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString menuText(std::string_view text) { return qtText(text).replace('&', "&&"); }

}  // namespace tarnwick
