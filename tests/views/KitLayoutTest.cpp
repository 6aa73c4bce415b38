// The kit's controls where real data and real use meet them: outside texts of any length and
// direction, focus moved by clicks and pages replaced, alerts sized to their question.

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "ViewTestSupport.h"
#include "views/kit/Alert.h"
#include "views/kit/ElidedText.h"
#include "views/kit/FocusRing.h"
#include "views/kit/Fonts.h"
#include "views/kit/Keycap.h"
#include "views/kit/PushButton.h"
#include "views/kit/Toggle.h"

namespace tarnwick {
namespace {

// The length is 12 + 7 × 27 + 11 = 212 characters, far more than fits the 200 pixels the text is
// given below.
const QString kLongIdentifier = "com.example." +
                                QString("averyveryverylongcomponent.").repeated(7) + "Application";
// Right-to-left text, which Qt by default aligns to the right edge unless told otherwise.
const QString kHebrew = QString::fromUtf8("כלל מיוחד לעורך הטקסט");

// The columns that hold ink (pixels darker than the white background) in a widget drawn alone.
std::optional<std::pair<int, int>> inkColumns(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  // render draws into the image directly, so the widget need not be shown.
  widget.render(&image);
  std::optional<std::pair<int, int>> span;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      // Grey runs from 0 for black to 255 for white, so 160 also takes in fairly dark edge pixels.
      // One such pixel settles a column, hence the break. Columns are visited from left to right:
      // the first hit fixes the left end and later ones move the right end. With no ink at all the
      // result stays empty.
      if (qGray(image.pixel(x, y)) < 160) {
        if (!span) span = std::pair{x, x};
        span->second = x;
        break;
      }
    }
  }
  return span;
}

class KitLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { viewtest::setAppearance(Appearance::light); }
};

TEST_F(KitLayoutTest, AnOutsideTextNeverWidensItsColumnAndIsCutWithAnEllipsis) {
  ElidedText shortText("Terminal", Fonts::monospaced(10));
  ElidedText longText(kLongIdentifier, Fonts::monospaced(10));
  // A layout takes the least width of a column from the minimum size hints. Equal hints for a
  // short and a long text mean the long one cannot push its column wider.
  EXPECT_EQ(longText.minimumSizeHint(), shortText.minimumSizeHint());
  EXPECT_GT(longText.sizeHint().width(), shortText.sizeHint().width()) << "preferred: all of it";

  longText.resize(200, longText.sizeHint().height());
  EXPECT_TRUE(longText.isElided());
  EXPECT_TRUE(longText.shownText().endsWith(QChar(0x2026)));
  // The ellipsis counts as part of the width, so the cut text has to leave room for it.
  EXPECT_LE(QFontMetricsF(longText.font()).horizontalAdvance(longText.shownText()), 200);
  EXPECT_EQ(longText.text(), kLongIdentifier);
  EXPECT_EQ(longText.accessibleName(), kLongIdentifier) << "read whole, not as cut";

  // At its preferred size the text is whole again, so the cut follows the current width and is not
  // kept from an earlier one.
  longText.resize(longText.sizeHint());
  EXPECT_FALSE(longText.isElided());
}

TEST_F(KitLayoutTest, AnOutsideTextStartsAtItsColumnsLeftEdgeInEitherDirection) {
  for (const QString& text : {QString("Format the whole document"), kHebrew}) {
    SCOPED_TRACE(text.toStdString());
    ElidedText label(text, Fonts::system(12, QFont::DemiBold));
    // 400 is meant to leave spare room beside the text, so one aligned to the right would have its
    // first ink well away from the left edge.
    label.resize(400, label.sizeHint().height());
    const auto ink = inkColumns(label);
    ASSERT_TRUE(ink);
    EXPECT_LT(ink->first, 4);
    EXPECT_LT(ink->second, label.sizeHint().width() + 2);
  }
}

// A window of a toggle and a button, as a page's controls.
struct FocusWindow {
  // The window and both controls exist before this body runs, as they are initialised with their
  // declarations. addWidget makes the controls children of the window, which deletes them, so the
  // two pointers must not be deleted by hand.
  FocusWindow() {
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    // Focus counts only in an active window, so the tests must not start before this. It is an
    // EXPECT because gtest's ASSERT macros return and cannot stand in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  QWidget window;
  Toggle* first = new Toggle("First");
  PushButton* second = new PushButton("Second");
};

TEST_F(KitLayoutTest, OnlyTheKeyboardMovesARing) {
  trackFocusReasons();
  FocusWindow shown;
  QTest::keyClick(&shown.window, Qt::Key_Tab);
  // Which of the two controls Tab reaches is left open. The test takes the one that has the focus
  // and later treats the remaining one as the other.
  const QWidget* tabbed = QApplication::focusWidget();
  ASSERT_TRUE(tabbed);
  EXPECT_TRUE(showsFocusRing(*tabbed)) << "Tab shows where the focus went";

  // Focus given by the program (a window opening on a control) or a click shows none.
  QWidget* other = tabbed == shown.first ? static_cast<QWidget*>(shown.second) : shown.first;
  other->setFocus(Qt::OtherFocusReason);
  EXPECT_FALSE(showsFocusRing(*other));
  // The pointer was kept as const for reading only; giving the focus back needs a changeable
  // widget, which it points to in fact.
  const_cast<QWidget*>(tabbed)->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(showsFocusRing(*tabbed));
}

TEST_F(KitLayoutTest, FocusPassedOnFromAHiddenControlShowsNoRing) {
  trackFocusReasons();
  FocusWindow shown;
  shown.first->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(shown.first, Qt::LeftButton);
  // A page replaced after a click: Qt hands the focus to the next control, calling it Tab.
  shown.first->hide();
  // The ring check means something only if the focus really arrived here, so this stops the test
  // otherwise. Going by the reason alone would show a ring, as Qt reports Tab although the last
  // thing done was a click.
  ASSERT_TRUE(shown.second->hasFocus());
  EXPECT_FALSE(showsFocusRing(*shown.second));
}

TEST_F(KitLayoutTest, ThePrimaryButtonKeepsItsFillWhenTheFocusMovesOn) {
  FocusWindow shown;
  shown.second->setAutoDefault(true);
  shown.second->setDefault(true);
  // The focus goes to the default button and then away to the toggle, the step at which a button
  // could lose its default mark.
  shown.second->setFocus(Qt::MouseFocusReason);
  shown.first->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(shown.first, Qt::LeftButton);
  EXPECT_TRUE(shown.second->isDefault());
}

TEST_F(KitLayoutTest, AnAlertIsAsWideAsItsQuestionAndKeepsItsTitle) {
  for (const QString& question :
       {QString("Delete unpinned copies?"), QString("Delete all clipboard history?")}) {
    SCOPED_TRACE(question.toStdString());
    Alert alert(question, {});
    alert.addButton("Delete", Alert::Role::destructive);
    alert.addButton("Cancel", Alert::Role::cancel);
    // The alert is never shown, so this is what gives it and its labels their sizes before they
    // are read.
    alert.adjustSize();
    EXPECT_EQ(alert.windowTitle(), question);
    EXPECT_GE(alert.width(), 300);
    const QFontMetrics metrics(Fonts::headline());
    // The question stands on one line.
    for (QLabel* label : alert.findChildren<QLabel*>()) {
      // Two lines would be at least twice the line spacing tall. The width check beside it rules
      // out a single line that is cut short.
      EXPECT_LT(label->height(), 2 * metrics.lineSpacing());
      EXPECT_GE(label->width(), metrics.horizontalAdvance(question));
    }
  }
}

TEST_F(KitLayoutTest, ArrowKeyCapsDrawAnArrowAsLargeAsALetter) {
  const struct {
    const char* label;
    bool horizontal;
  } arrows[] = {{"\u2190", true}, {"\u2192", true}, {"\u2191", false}, {"\u2193", false}};
  for (const auto& arrow : arrows) {
    SCOPED_TRACE(arrow.label);
    const QString label = QString::fromUtf8(arrow.label);
    const QSizeF size = Keycap::capSize(label);
    // Four pixels stand for one point, so the length measured below is good to a quarter of a
    // point.
    QImage image((size * 4).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(4, 4);
    Keycap::paint(painter, QRectF(QPointF(), size), label, Appearance::light);
    painter.end();
    // The ink of the label alone, inside the cap's border.
    QRect ink;
    for (int y = 8; y < image.height() - 8; ++y) {
      for (int x = 8; x < image.width() - 8; ++x) {
        // Uniting one-pixel rectangles grows the box around the ink. A null rectangle adds nothing
        // to a union, so the first dark pixel sets the box, and with no dark pixel the length
        // stays 0 and the check fails.
        if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
      }
    }
    // Arrows are measured along their own direction, width for left and right, height for up and
    // down. 32 pixels make 8 points, the least that passes.
    const qreal length = (arrow.horizontal ? ink.width() : ink.height()) / 4.0;
    EXPECT_GE(length, 8) << "a mark of " << length << " points";
  }
}

}  // namespace
}  // namespace tarnwick
