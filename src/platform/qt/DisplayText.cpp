#include "platform/qt/DisplayText.h"

#include <QFontMetricsF>

namespace tarnwick {
namespace {

const QChar kEllipsis(0x2026);

// Moves a cut that would fall between the halves of a surrogate pair to before the pair.
qsizetype headLength(const QString& text, qsizetype length) {
  if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate()) --length;
  return length;
}

// The start of the last `length` units, moved past a low surrogate whose pair is cut off.
qsizetype tailStart(const QString& text, qsizetype length) {
  qsizetype start = text.size() - length;
  if (start > 0 && start < text.size() && text.at(start).isLowSurrogate()) ++start;
  return start;
}

}  // namespace

QString displayPrefix(const QString& text, Qt::TextElideMode mode, qsizetype limit) {
  if (text.size() <= limit) return text;
  switch (mode) {
    case Qt::ElideRight: return text.left(headLength(text, limit)) + kEllipsis;
    case Qt::ElideLeft: return kEllipsis + text.mid(tailStart(text, limit));
    case Qt::ElideMiddle:
    case Qt::ElideNone: break;
  }
  const qsizetype half = limit / 2;
  return text.left(headLength(text, half)) + kEllipsis + text.mid(tailStart(text, half));
}

QString elidedForDisplay(const QString& text, const QFont& font, qreal width,
                         Qt::TextElideMode mode) {
  return QFontMetricsF(font).elidedText(displayPrefix(text, mode), mode, width);
}

}  // namespace tarnwick
