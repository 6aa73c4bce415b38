#pragma once

#include <QFont>
#include <QString>

namespace tarnwick {

// Outside texts (window titles, application names, clipboard contents, rule titles) can be
// megabytes long. Measuring or laying out such a text costs time in proportion to its length, on
// the thread that draws; so whatever draws one first cuts it to what a line can ever show.

// A line's worth of `text`: all of it when it has at most `limit` UTF-16 units; otherwise, by the
// side kept for `mode`, its start (ElideRight), its end (ElideLeft) or both ends (ElideMiddle,
// ElideNone), with "…" where the rest was, never splitting a surrogate pair.
QString displayPrefix(const QString& text, Qt::TextElideMode mode = Qt::ElideRight,
                      qsizetype limit = 512);

// `text` cut to `width` in `font` with an ellipsis, measured only over its display prefix.
QString elidedForDisplay(const QString& text, const QFont& font, qreal width,
                         Qt::TextElideMode mode = Qt::ElideRight);

}  // namespace tarnwick
