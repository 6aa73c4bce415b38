/*
 * Checks the kit's theme, fonts and finished widgets by what they report and by pixels sampled
 * from them: colours and palette roles, font faces, sizes, the places of caps, and clicks. The
 * fixture sets the light appearance before and after each test, because the appearance is shared
 * and some tests change it. Sizes that depend on text are worked out from font metrics or from the
 * widget's own one-line width, so no glyph width is written down. The font tests need their fonts
 * installed and otherwise stop with the name of the package to install.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ViewTestSupport.h"
#include "views/kit/BrandMark.h"
#include "views/kit/CardSurface.h"
#include "views/kit/ChordView.h"
#include "views/kit/FeatureIcon.h"
#include "views/kit/Fonts.h"
#include "views/kit/Keycap.h"
#include "views/kit/PageTitle.h"
#include "views/kit/SettingRow.h"
#include "views/kit/SmallLabel.h"

namespace tarnwick {
namespace {

using viewtest::pixelAt;
using viewtest::setAppearance;

// Each channel, alpha included, may differ by the tolerance on its own. Painting and reading back
// can round a channel, so an exact comparison would fail on colours that are right.
bool sameColour(QColor a, QColor b, int tolerance = 2) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { setAppearance(Appearance::light); }
  // Runs even when an ASSERT ends the test early, so a dark appearance set halfway through a loop
  // does not leak into tests outside this fixture.
  void TearDown() override { setAppearance(Appearance::light); }
};

TEST_F(KitTest, ThemeColoursPerAppearance) {
  EXPECT_EQ(Theme::accent(Appearance::light), QColor::fromRgbF(0, 0.43f, 0.32f));
  EXPECT_EQ(Theme::accent(Appearance::dark), QColor::fromRgbF(0.33f, 0.83f, 0.66f));
  EXPECT_EQ(Theme::mint(), QColor::fromRgbF(0.56f, 0.94f, 0.75f));
  EXPECT_EQ(Theme::canvas(Appearance::light), QColor::fromRgbF(0.982f, 0.984f, 0.978f));
  EXPECT_EQ(Theme::canvas(Appearance::dark), QColor::fromRgbF(0.115f, 0.115f, 0.115f));
  // The line is black on light and white on dark at the same strength, so it shows on any
  // background of its appearance without a colour of its own.
  EXPECT_EQ(Theme::line(Appearance::light), QColor::fromRgbF(0, 0, 0, 0.105f));
  EXPECT_EQ(Theme::line(Appearance::dark), QColor::fromRgbF(1, 1, 1, 0.105f));
  for (Appearance appearance : viewtest::kAppearances) {
    SCOPED_TRACE(viewtest::appearanceName(appearance));
    const QPalette palette = Theme::palette(appearance);
    // The appearance must be readable back from the palette alone, so the light and dark palettes
    // have to stay distinguishable.
    EXPECT_EQ(Theme::appearance(palette), appearance);
    EXPECT_EQ(palette.color(QPalette::Window), Theme::canvas(appearance));
    EXPECT_EQ(palette.color(QPalette::Base), Theme::card(appearance));
    // Secondary text travels in the PlaceholderText role. The subtitle and small label checks
    // further down depend on this pairing, so changing the role here means changing them too.
    EXPECT_EQ(palette.color(QPalette::PlaceholderText), Theme::secondaryText(appearance));
    EXPECT_EQ(palette.color(QPalette::Highlight), Theme::accent(appearance));
    EXPECT_EQ(Theme::tint(FeatureTint::accent, appearance), Theme::accent(appearance));
    EXPECT_EQ(Theme::tint(FeatureTint::blue, appearance), Theme::systemBlue(appearance));
    EXPECT_EQ(Theme::tint(FeatureTint::indigo, appearance), Theme::systemIndigo(appearance));
    EXPECT_EQ(Theme::tint(FeatureTint::orange, appearance), Theme::systemOrange(appearance));
  }
}

TEST_F(KitTest, InterIsTheInterfaceFontAtEverySize) {
  ASSERT_TRUE(Fonts::hasInterfaceFont()) << "install fonts-inter";
  // QFontInfo tells which face was really found. QFont itself would only repeat the family asked
  // for, even with the font missing.
  EXPECT_EQ(QFontInfo(Fonts::system(13)).family(), "Inter");
  EXPECT_EQ(QFontInfo(Fonts::system(11, QFont::Medium)).family(), "Inter");
  // Large text uses the display cut of the face, a family with its own name; the sizes 11 and 13
  // above use the text cut.
  EXPECT_EQ(QFontInfo(Fonts::system(30, QFont::Bold)).family(), "Inter Display");
  EXPECT_EQ(Fonts::system(13).pixelSize(), 13);
}

// The named face, whatever else the machine calls monospace: every character as wide as any other.
TEST_F(KitTest, TheMonospacedDesignIsDejaVuSansMono) {
  ASSERT_TRUE(Fonts::hasMonospacedFont()) << "install fonts-dejavu-core";
  for (QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
    const QFont font = Fonts::monospaced(11, weight);
    EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans Mono");
    EXPECT_EQ(font.pixelSize(), 11);
    const QFontMetricsF metrics(font);
    // Equal widths for the narrowest and the widest letters show that the face is truly fixed in
    // width, in both weights.
    EXPECT_EQ(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"));
  }
}

TEST_F(KitTest, ChordViewShowsOneCapPerLabelThreeApartAndReadsAsOneText) {
  struct Case {
    Shortcut shortcut;
    KeyboardKeycaps keycaps;
    QStringList labels;
    const char* accessibleName;
  };
  const Modifiers all{Modifiers::control, Modifiers::option, Modifiers::shift, Modifiers::command};
  const Case cases[] = {
      {{8, {}}, KeyboardKeycaps::mac, {"C"}, "C"},
      {{8, all}, KeyboardKeycaps::mac, {"Ctrl", "Option", "Shift", "Cmd", "C"},
       "Ctrl + Option + Shift + Cmd + C"},
      {{8, all}, KeyboardKeycaps::windows, {"Ctrl", "Alt", "Shift", "Win", "C"},
       "Ctrl + Alt + Shift + Win + C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accessibleName);
    ChordView chord(c.shortcut, c.keycaps);
    EXPECT_EQ(chord.labels(), c.labels);
    EXPECT_EQ(chord.accessibleName(), c.accessibleName);
    // The caps are drawn by the row itself: accessibility sees one element, no children.
    EXPECT_TRUE(chord.findChildren<QWidget*>().isEmpty());
    // Caps have a gap of 3 between them, one fewer than there are caps: five caps add 12, a single
    // cap adds none. The sum is rounded up below because a size hint is in whole numbers and
    // rounding down would cut the last cap.
    qreal width = 3.0 * static_cast<qreal>(c.labels.size() - 1);
    for (const QString& label : c.labels) width += Keycap::capSize(label).width();
    EXPECT_EQ(chord.sizeHint().width(), static_cast<int>(std::ceil(width)));
    EXPECT_EQ(chord.sizeHint().height(), 22);
  }
}

TEST_F(KitTest, AChordGivenALineWidthContinuesOnALineBelowAndStaysInsideIt) {
  const Modifiers all{Modifiers::control, Modifiers::option, Modifiers::shift, Modifiers::command};
  ChordView chord({117, all}, KeyboardKeycaps::mac);  // Forward Delete
  const int oneLine = chord.sizeHint().width();
  // Half of the full width and a little more: too narrow for one line, yet enough for the five
  // caps to fit on two.
  const int lineWidth = oneLine / 2 + 10;
  chord.setLineWidth(lineWidth);
  EXPECT_LE(chord.sizeHint().width(), lineWidth);
  EXPECT_EQ(chord.sizeHint().height(), 22 + 3 + 22);

  chord.resize(lineWidth, 60);
  const std::vector<QRectF> caps = chord.capRects();
  // Stops the test if the count is wrong, since the loop uses the same index for the caps and for
  // the labels.
  ASSERT_EQ(caps.size(), 5u);
  const QRectF inside(0, 0, lineWidth, 60);
  qreal top = caps.front().top();
  for (std::size_t i = 0; i < caps.size(); ++i) {
    SCOPED_TRACE(chord.labels()[static_cast<qsizetype>(i)].toStdString());
    EXPECT_TRUE(inside.contains(caps[i]));
    // Caps on one line share the same top, so comparing with the cap before tells whether this one
    // continues a line or begins the next.
    if (i > 0 && caps[i].top() == caps[i - 1].top()) {
      EXPECT_EQ(caps[i].left(), caps[i - 1].right() + 3) << "3 apart on a line";
    } else if (i > 0) {
      EXPECT_EQ(caps[i].left(), 0) << "a new line starts at the left";
      EXPECT_EQ(caps[i].top(), caps[i - 1].bottom() + 3) << "3 below the line above";
    }
    top = std::min(top, caps[i].top());
  }
  EXPECT_EQ(top, (60 - 47) / 2.0) << "the lines centred in the view's height";

  // Zero lifts the limit again and the chord returns to one line, so the earlier wrapping leaves
  // nothing behind.
  chord.setLineWidth(0);
  EXPECT_EQ(chord.sizeHint().width(), oneLine);
}

TEST_F(KitTest, AChordWrappingAtItsWidthIsAsTallAsItsLinesAtThatWidth) {
  const Modifiers all{Modifiers::control, Modifiers::option, Modifiers::shift, Modifiers::command};
  ChordView chord({117, all}, KeyboardKeycaps::mac);  // Forward Delete
  const int oneLine = chord.sizeHint().width();
  // Unlike setLineWidth, this leaves the preferred width at one line. The wrapping shows only in
  // the height asked for at a given width, so a layout has to use heightForWidth to give the chord
  // enough room.
  chord.wrapAtItsWidth();
  EXPECT_EQ(chord.sizeHint().width(), oneLine) << "it would have one line";
  // The static function answers without a ChordView being made and must agree with the size hint
  // of a real one.
  EXPECT_EQ(ChordView::oneLineWidth({117, all}, KeyboardKeycaps::mac), oneLine);
  EXPECT_TRUE(chord.hasHeightForWidth());
  EXPECT_EQ(chord.heightForWidth(oneLine), 22);
  EXPECT_EQ(chord.heightForWidth(oneLine / 2 + 10), 22 + 3 + 22);
  EXPECT_LT(chord.minimumSizeHint().width(), oneLine / 2) << "down to its widest cap";

  // 47 is the height just promised for this width, 22 + 3 + 22, so the caps must fit with nothing
  // to spare.
  chord.resize(oneLine / 2 + 10, 47);
  for (const QRectF& cap : chord.capRects()) EXPECT_TRUE(QRectF(chord.rect()).contains(cap));
}

TEST_F(KitTest, AKeycapIsAtLeast22TallAnd12WiderThanItsText) {
  for (const char* label : {"C", "Shift", "Delete ⌫"}) {
    SCOPED_TRACE(label);
    const QSizeF size = Keycap::capSize(QString::fromUtf8(label));
    const QFontMetricsF metrics(Fonts::monospaced(11, QFont::Medium));
    EXPECT_GE(size.height(), 22);
    const qreal text = metrics.horizontalAdvance(QString::fromUtf8(label));
    // Together with the next check this pins the width to within one point: text plus 12, rounded
    // up, is always less than text plus 13.
    EXPECT_GE(size.width(), text + 12);
    EXPECT_LT(size.width(), text + 13);  // rounded up to whole points
    EXPECT_EQ(Keycap(QString::fromUtf8(label)).accessibleName(), QString::fromUtf8(label));
  }
}

TEST_F(KitTest, ALongDetailWrapsAndTheControlKeepsItsPlace) {
  const QString longDetail =
      "Lets the switcher show what each window holds. The pictures stay on this Mac and are "
      "dropped as soon as the switcher closes, so nothing is kept between sessions.";
  // The rows share their title and kind of control, so any difference in height comes from the
  // detail text alone.
  auto makeRow = [](const QString& detail) {
    auto* control = new QPushButton("Allow…");
    return std::make_unique<SettingRow>("Screen Recording", detail, control);
  };
  auto shortRow = makeRow("Window previews are available.");
  auto longRow = makeRow(longDetail);
  const int width = 480;
  for (SettingRow* row : {shortRow.get(), longRow.get()}) {
    // The rows stand alone without a parent layout, so the height that suits this width is asked
    // for and set by hand.
    row->resize(width, row->heightForWidth(width));
    row->show();
  }
  EXPECT_GT(longRow->height(), shortRow->height() + 20);
  // The whole detail is on screen: it wraps rather than being cut.
  QLabel* detail = longRow->detailLabel();
  EXPECT_TRUE(detail->wordWrap());
  // The label must be at least as tall as its text needs at the width it really got, which is less
  // than the row's because of the control.
  EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
  EXPECT_EQ(detail->textFormat(), Qt::PlainText);
  for (SettingRow* row : {shortRow.get(), longRow.get()}) {
    const QRect control = row->control()->geometry();
    // QRect::right() is the last column inside, so adding 1 gives the true edge. In both rows it
    // lies at 480 - 17 = 463, however long the detail is.
    EXPECT_EQ(control.right() + 1, width - 17);
    EXPECT_GE(control.left() - row->detailLabel()->geometry().right(), 8);
    // The button is named after the row's title and not after its own text, "Allow…", which would
    // not say what is being allowed.
    EXPECT_EQ(row->control()->accessibleName(), "Screen Recording");
  }
}

TEST_F(KitTest, TheCardBorderLetsClicksThroughToItsContent) {
  auto* button = new QPushButton("Content");
  button->setMinimumSize(200, 60);
  CardSurface card(button);
  card.resize(200, 60);
  card.show();
  QSignalSpy clicked(button, &QPushButton::clicked);
  // The click goes to the card's window, not to a widget, so Qt has to find the target under the
  // point itself. Sent straight to the button it would skip that search and prove nothing about
  // the border. The window handle exists only once the card has been shown.
  QTest::mouseClick(card.windowHandle(), Qt::LeftButton, {}, QPoint(1, 30));  // on the border
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(KitTest, AnOpenViewFollowsAnAppearanceChange) {
  CardSurface card(new QWidget);
  card.resize(120, 80);
  PageTitle title("Mouse", "Wheel, buttons and pointer speed.");
  card.show();
  title.show();
  // Both widgets were built and shown before the loop, under the light appearance. Only the
  // appearance changes inside it, so the colours checked must come from the open widgets reacting.
  for (Appearance appearance : viewtest::kAppearances) {
    SCOPED_TRACE(viewtest::appearanceName(appearance));
    setAppearance(appearance);
    EXPECT_TRUE(sameColour(pixelAt(card, {60, 40}), Theme::card(appearance)));
    QLabel* subtitle = title.subtitleLabel();
    // Reads the colour through the label's own foreground role, the one its text is painted with,
    // so a wrong role fails as well as a wrong palette.
    EXPECT_EQ(subtitle->palette().color(subtitle->foregroundRole()), Theme::secondaryText(appearance));
  }
}

TEST_F(KitTest, TheLogoScalesWithTheWidthOfItsFrame) {
  BrandMark mark;
  mark.resize(33, 40);  // the height plays no part
  mark.show();
  // The drawing is laid out in units of which 36 make the full width, so one unit is 33 / 36 of a
  // point here. The point 8, 18 in units becomes about 7.3, 16.5 in the widget. Had the height of
  // 40 been used for the scale, the samples would fall on other parts.
  const qreal s = 33.0 / 36.0;
  const QColor fill = QColor::fromRgbF(0.09f, 0.22f, 0.18f);
  EXPECT_TRUE(sameColour(pixelAt(mark, {8 * s, 18 * s}), Theme::mint()));   // the bracket
  EXPECT_TRUE(sameColour(pixelAt(mark, {20 * s, 20 * s}), Theme::mint()));  // the diagonal
  EXPECT_TRUE(sameColour(pixelAt(mark, {27 * s, 18 * s}), Theme::mint()));  // the arrowhead
  EXPECT_TRUE(sameColour(pixelAt(mark, {12 * s, 30 * s}), fill));
  // This point is in widget coordinates and not scaled: 36 lies between the logo's lower edge at
  // 33 and the widget's at 40.
  EXPECT_EQ(pixelAt(mark, {16, 36}).alpha(), 0);  // below the 33-unit square: nothing
}

TEST_F(KitTest, FeatureIconsAreTintedPerSection) {
  // These two sections have different tints, blue and accent, so a single fixed colour for all
  // icons would fail.
  for (Section section : {Section::mouse, Section::overview}) {
    FeatureIcon icon(section);
    icon.show();
    EXPECT_EQ(icon.size(), QSize(39, 39));
    EXPECT_FALSE(icon.accessibleName().isEmpty());
    // The tile: the tint at 10.5 % over nothing.
    const QColor tile = pixelAt(icon, {3, 19});
    const QColor tint = Theme::tint(featureTint(section), Appearance::light);
    EXPECT_NEAR(tile.alphaF(), 0.105, 0.01);
    // The tolerance is wider than usual because the pixel is so faint. At 10.5 % alpha is about 27
    // of 255, and a colour held premultiplied, as Qt's usual paint formats do, keeps only some 27
    // steps per channel. Dividing the alpha out again can then miss the tint by about 5.
    EXPECT_TRUE(sameColour(QColor(tile.red(), tile.green(), tile.blue()), tint, 6));
  }
}

TEST_F(KitTest, SmallLabelStyle) {
  QLabel label("WORKSPACE");
  // Styles the label it is given in place and leaves ownership with the caller.
  smallLabel(label);
  EXPECT_EQ(label.font().pixelSize(), 10);
  EXPECT_EQ(label.font().weight(), QFont::Bold);
  EXPECT_NEAR(label.font().letterSpacing(), 1.15, 0.02);  // kept in 1/64ths
  // The colour is set as a palette role and not as a fixed value, so the label takes the secondary
  // text colour of whichever appearance is current.
  EXPECT_EQ(label.foregroundRole(), QPalette::PlaceholderText);
}

}  // namespace
}  // namespace tarnwick
