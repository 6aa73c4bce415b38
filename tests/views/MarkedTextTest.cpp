/*
 * Checks the two steps behind a highlighted title: qtMarks turns byte ranges of UTF-8 text into
 * start and length pairs in UTF-16 units, and elideMiddle shortens the text to a pixel width while
 * moving those pairs along. Text widths come from the same font that is passed to elideMiddle, so
 * the limits scale with whatever font is present. Cutting tests find the ellipsis first and then
 * compare what stands before and after it with the original text.
 */
#include "views/switcher/MarkedText.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "ViewTestSupport.h"
#include "views/kit/Fonts.h"

namespace tarnwick {
namespace {

TEST(MarkedTextTest, ByteRangesBecomeQtPositions) {
  // "é" is two bytes and one UTF-16 unit; the emoji four bytes and two units.
  const std::string title = "R\u00e9sum\u00e9 \U0001F600 doc";
  // The title has 17 bytes, so {20, 30} lies outside it. The emoji takes bytes 9 to 12, and 7
  // units precede it, which gives {7, 2}.
  const auto marks = qtMarks(title, {{1, 3}, {9, 13}, {14, 17}, {20, 30}, {5, 5}});
  EXPECT_EQ(marks, (QList<TextMark>{{1, 1}, {7, 2}, {10, 3}})) << "ranges out of the text or empty are dropped";
}

TEST(MarkedTextTest, CutsTheMiddleAndMovesTheMarksAlong) {
  viewtest::application();
  const QFont font = Fonts::system(13);
  const QFontMetricsF metrics(font);
  const QString text = "Release notes for version 2.4 with a long title";
  // The marks cover "Re", "notes" and "tle", the last three of the 47 units.
  const QList<TextMark> marks = {{0, 2}, {8, 5}, {44, 3}};

  const MarkedCut whole = elideMiddle(text, marks, font, 10000);
  EXPECT_EQ(whole.text, text);
  EXPECT_EQ(whole.marks, marks);

  const MarkedCut cut = elideMiddle(text, marks, font, metrics.horizontalAdvance(text) / 2);
  const qsizetype ellipsis = cut.text.indexOf(QChar(0x2026));
  // Position 0 would leave no head for the first mark to stand in.
  ASSERT_GT(ellipsis, 0);
  EXPECT_LE(metrics.horizontalAdvance(cut.text), metrics.horizontalAdvance(text) / 2);
  EXPECT_TRUE(text.startsWith(cut.text.left(ellipsis)));
  EXPECT_TRUE(text.endsWith(cut.text.mid(ellipsis + 1)));
  ASSERT_EQ(cut.marks.size(), 3);
  EXPECT_EQ(cut.marks[0], (TextMark{0, 2})) << "kept in the head";
  EXPECT_EQ(cut.text.mid(cut.marks[2].start, cut.marks[2].length), "tle") << "kept in the tail";
  // "notes" lies in the part cut out or across the cut: the ellipsis carries its mark.
  EXPECT_LE(cut.marks[1].start, ellipsis);
  // Start plus length is one past the mark's end, so reaching ellipsis + 1 means the ellipsis
  // itself is covered.
  EXPECT_GE(cut.marks[1].start + cut.marks[1].length, ellipsis + 1);

  // Never splits a character made of several code points.
  const QString flags = QString::fromUtf8("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EE\U0001F1F9\U0001F1EA\U0001F1F8");
  const MarkedCut short_ = elideMiddle(flags, {}, font, metrics.horizontalAdvance(flags) * 0.6);
  const qsizetype at = short_.text.indexOf(QChar(0x2026));
  ASSERT_GE(at, 0);
  EXPECT_EQ(at % 4, 0) << "each flag is four UTF-16 units";
}

TEST(MarkedTextTest, ARightToLeftTitleKeepsItsEndsWhenCut) {
  viewtest::application();
  const QFont font = Fonts::system(13);
  const QFontMetricsF metrics(font);
  // Hebrew and Arabic titles: the line starts at its right edge.
  for (const QString& text : {QString::fromUtf8("מסמך חדש של "
                                                "הערות לפגישה"),
                              QString::fromUtf8("ملاحظات الاج"
                                                "تماع الأسبوعي")}) {
    const qreal width = metrics.horizontalAdvance(text) * 0.6;
    const MarkedCut cut = elideMiddle(text, {}, font, width);
    const qsizetype ellipsis = cut.text.indexOf(QChar(0x2026));
    ASSERT_GE(ellipsis, 0) << cut.text.toStdString();
    // An ellipsis alone would pass the two checks below, because every string starts and ends with
    // an empty one.
    EXPECT_GT(cut.text.size(), text.size() / 3)
        << "more than an ellipsis: " << cut.text.toStdString();
    EXPECT_TRUE(text.startsWith(cut.text.left(ellipsis)));
    EXPECT_TRUE(text.endsWith(cut.text.mid(ellipsis + 1)));
    EXPECT_LE(metrics.horizontalAdvance(cut.text), width);
  }
}

}  // namespace
}  // namespace tarnwick
