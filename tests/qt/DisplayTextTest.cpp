/*
 * Checks how long strings are shortened for display: displayPrefix cuts to a number of UTF-16
 * units on the side the elision mode names, and elidedForDisplay fits a text to a font and a
 * width. Cut results are judged by their length, their surviving ends and their whole surrogate
 * pairs, not by exact text.
 */
#include "platform/qt/DisplayText.h"

#include <gtest/gtest.h>

#include <QFont>

namespace tarnwick {
namespace {

const QChar kEllipsis(0x2026);

TEST(DisplayTextTest, ShortTextsAreKeptWhole) {
  // The text is exactly 13 units long, so a length equal to the limit must come back without an
  // ellipsis.
  EXPECT_EQ(displayPrefix(QStringLiteral("Release Notes"), Qt::ElideMiddle, 13),
            QStringLiteral("Release Notes"));
}

TEST(DisplayTextTest, LongTextsKeepTheSideTheirElisionShows) {
  const QString text = QStringLiteral("head-") + QString(1000, QLatin1Char('x')) +
                       QStringLiteral("-tail");
  struct Case {
    Qt::TextElideMode mode;
    bool startsWithHead;
    bool endsWithTail;
  };
  for (const Case& c : {Case{Qt::ElideRight, true, false}, Case{Qt::ElideLeft, false, true},
                        Case{Qt::ElideMiddle, true, true}}) {
    const QString cut = displayPrefix(text, c.mode, 40);
    SCOPED_TRACE(cut.toStdString());
    // The ellipsis comes on top of the limit: at most 40 of the 1010 units, plus one.
    EXPECT_LE(cut.size(), 41);
    EXPECT_TRUE(cut.contains(kEllipsis));
    EXPECT_EQ(cut.startsWith(QStringLiteral("head-")), c.startsWithHead);
    EXPECT_EQ(cut.endsWith(QStringLiteral("-tail")), c.endsWithTail);
  }
}

TEST(DisplayTextTest, ACutNeverSplitsASurrogatePair) {
  // U+1F600 is two UTF-16 units; every cut position through a run of them keeps whole pairs.
  QString faces;
  for (int i = 0; i < 50; ++i) faces += QString::fromUcs4(U"\U0001F600");
  // A limit of 3 ends inside the second pair, and 1 is less than a single face.
  for (qsizetype limit = 1; limit < 12; ++limit) {
    for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle}) {
      const QString cut = displayPrefix(faces, mode, limit);
      for (qsizetype i = 0; i < cut.size(); ++i) {
        if (cut.at(i).isHighSurrogate()) {
          // Ends the test before at(i + 1) could read past the end.
          ASSERT_LT(i + 1, cut.size());
          EXPECT_TRUE(cut.at(i + 1).isLowSurrogate());
        }
        if (cut.at(i).isLowSurrogate()) {
          ASSERT_GT(i, 0);
          EXPECT_TRUE(cut.at(i - 1).isHighSurrogate());
        }
      }
    }
  }
}

TEST(DisplayTextTest, ElisionOfAHugeTextFitsTheWidth) {
  const QString huge(3'000'000, QLatin1Char('a'));
  const QFont font(QStringLiteral("Inter"), 12);
  const QString shown = elidedForDisplay(huge, font, 200);
  // Counts characters, not width: a 12-point letter is wider than one unit, so fewer than 200 fit.
  EXPECT_LT(shown.size(), 200);
  EXPECT_TRUE(shown.endsWith(kEllipsis));
}

}  // namespace
}  // namespace tarnwick
