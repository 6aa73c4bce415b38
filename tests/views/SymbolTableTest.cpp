/*
 * Checks the table that maps symbol names to characters of an icon font, first as data and then
 * against the installed font. The first test compares the table with the list of names below in
 * both directions, so a symbol added to or removed from one has to be changed in the other. The
 * font test needs the application object and the font on the machine, while the other two only
 * look names up.
 */
#include "views/kit/SymbolTable.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainterPath>
#include <QRawFont>
#include <set>
#include <string>

#include "ViewTestSupport.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"

namespace tarnwick {
namespace {

// Every system symbol name the views are specified with.
const char* const kNamesInUse[] = {
    "app.dashed",
    "arrow.down.right.and.arrow.up.left",
    "arrow.right",
    "arrow.up.left.and.arrow.down.right",
    "calendar",
    "checkmark",
    "checkmark.circle.fill",
    "chevron.down",
    "chevron.right",
    "chevron.up",
    "circle",
    "clipboard",
    "computermouse",
    "desktopcomputer",
    "doc.on.clipboard",
    "doc.on.doc",
    "exclamationmark.triangle",
    "eye.slash",
    "keyboard",
    "link",
    "list.bullet.rectangle",
    "lock.open",
    "macwindow",
    "macwindow.on.rectangle",
    "magnifyingglass",
    "minus",
    "minus.circle",
    "note.text",
    "pause.fill",
    "pause.rectangle",
    "pencil",
    "pin",
    "pin.fill",
    "play.fill",
    "plus",
    "power",
    "rectangle.grid.2x2",
    "rectangle.on.rectangle",
    "rectangle.split.2x1",
    "slider.horizontal.3",
    "square.grid.2x2",
    "waveform.path.ecg",
    "xmark",
    "xmark.circle.fill",
};

TEST(SymbolTableTest, HoldsEveryNameInUseOnceAndInOrder) {
  std::set<std::string> names;
  std::string previous;
  for (const SymbolGlyph& symbol : symbolTable()) {
    // insert reports false for a name already in the set, so a duplicate fails even where the
    // table is out of order.
    EXPECT_TRUE(names.insert(std::string(symbol.name)).second) << symbol.name;
    // The order is strict and by character: "checkmark" comes before "checkmark.circle.fill". As
    // previous starts empty, the first entry must also have a name.
    EXPECT_LT(previous, symbol.name);
    previous = symbol.name;
  }
  for (const char* name : kNamesInUse) EXPECT_TRUE(symbolCodePoint(name)) << name;
  // Every listed name was found above, so equal counts mean the table holds no further names.
  EXPECT_EQ(names.size(), std::size(kNamesInUse));
  EXPECT_FALSE(symbolCodePoint("gearshape.2"));
}

TEST(SymbolTableTest, TheInstalledFontDrawsEveryGlyph) {
  // Qt needs its application object before fonts can be used.
  viewtest::application();
  // Ends the test early, because without the font the checks below would say nothing about the
  // table.
  ASSERT_TRUE(Fonts::hasSymbolFont()) << "install fonts-material-design-icons-iconfont";
  const QRawFont font = QRawFont::fromFont(Fonts::symbols(18));
  ASSERT_TRUE(font.isValid());
  // Qt may substitute another family for one it cannot find, so the resolved name is checked as
  // well.
  EXPECT_EQ(font.familyName(), "Material Icons");
  for (const SymbolGlyph& symbol : symbolTable()) {
    EXPECT_TRUE(font.supportsCharacter(symbol.codePoint)) << symbol.name;
    // A real drawing, not an empty or box glyph: its outline has some area.
    const QList<quint32> glyphs = font.glyphIndexesForString(symbolText(symbol.name));
    // One symbol must come out as exactly one glyph. The assertion also guards the access to the
    // first element below.
    ASSERT_EQ(glyphs.size(), 1) << symbol.name;
    // The font is asked for at size 18, so a drawing should be well over 4 wide, while a blank
    // glyph has a width of 0.
    EXPECT_GT(font.pathForGlyph(glyphs[0]).boundingRect().width(), 4) << symbol.name;
  }
}

TEST(SymbolTableTest, UnknownNamesDrawNothing) {
  // An unknown name gives empty text, not a substitute character, so a caller drawing it paints
  // nothing.
  EXPECT_TRUE(symbolText("no.such.symbol").isEmpty());
}

}  // namespace
}  // namespace tarnwick
