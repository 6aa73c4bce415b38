// Draws the kit's pieces in both appearances and saves them under the build folder's
// screenshots/ for a person to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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
#include "views/kit/SymbolTable.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"

namespace tarnwick {
namespace {

// A hairline between the rows of a card, as the pages draw it.
class Divider : public QWidget {
 public:
  Divider() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The colour is looked up at each painting from the widget's own appearance, so the line is
    // right in both and nothing has to be stored.
    QPainter(this).fillRect(rect(), Theme::line(Theme::appearance(*this)));
  }
};

// A page made of the kit: title, group label, a card of rows, feature tiles, the logo and chords.
std::unique_ptr<QWidget> kitPage() {
  // The page owns everything made with new below. The column layout belongs to the page, layouts
  // added to it become its children, and their widgets become children of the page, so deleting
  // the page frees them all.
  auto page = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(page.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* mark = new BrandMark;
  mark->setFixedSize(33, 33);
  header->addWidget(mark, 0, Qt::AlignTop);
  // The ampersand and the tags should appear in the picture just as typed. A bold word would show
  // that the text was read as rich text.
  header->addWidget(new PageTitle("Key mappings", "Rewrite shortcuts per keyboard & app — <b>plain</b> text."));
  column->addLayout(header);

  auto* group = new QLabel("WORKSPACE");
  smallLabel(*group);
  column->addWidget(group);

  auto* rows = new QWidget;
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  // No spacing, because the divider lines alone separate the rows and a gap would set them apart
  // from the rows they touch.
  rowsLayout->setSpacing(0);
  rowsLayout->addWidget(new SettingRow("Key mapping", "Rewrite shortcuts for all apps.", new QCheckBox));
  rowsLayout->addWidget(new Divider);
  rowsLayout->addWidget(new SettingRow(
      "Copy",
      "Control + C sends Command + C in every app except the ones listed under exceptions, on "
      "built-in and external keyboards alike. This detail is long on purpose: it wraps.",
      new ChordView({8, Modifiers::command}, KeyboardKeycaps::mac)));
  column->addWidget(cardSurface(rows));

  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(10);
  // Runs over the enumeration, so a new section gets its tile here without a change.
  for (Section section : allCases<Section>()) tiles->addWidget(new FeatureIcon(section));
  // The stretch takes up the spare width, which keeps the tiles together at the left with an even
  // gap.
  tiles->addStretch();
  column->addLayout(tiles);

  const Modifiers all{Modifiers::control, Modifiers::option, Modifiers::shift, Modifiers::command};
  auto* chords = new QVBoxLayout;
  chords->setSpacing(8);
  // The same shortcut in both keycap styles, one above the other, so that the differing names can
  // be compared. All four modifiers make it a long one.
  chords->addWidget(new ChordView({51, all}, KeyboardKeycaps::mac));
  chords->addWidget(new ChordView({51, all}, KeyboardKeycaps::windows));
  auto* caps = new QHBoxLayout;
  caps->setSpacing(6);
  for (const char* label : {"C", "↑", "Esc", "Keypad Enter"}) caps->addWidget(new Keycap(label));
  caps->addStretch();
  chords->addLayout(caps);
  column->addLayout(chords);
  return page;
}

// Every symbol of the table beside its name, at the sizes the views use.
std::unique_ptr<QWidget> symbolSheet() {
  auto sheet = std::make_unique<QWidget>();
  auto* grid = new QGridLayout(sheet.get());
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  int index = 0;
  for (const SymbolGlyph& symbol : symbolTable()) {
    // Symbols run down 14 rows and then start a new block to the right. A block is three grid
    // columns wide: the two sizes and the name. Symbol 30, for example, goes to row 30 % 14 = 2
    // and column 30 / 14 * 3 = 6.
    const int row = index % 14;
    const int column = (index / 14) * 3;
    // The colours are handed over as functions of the appearance instead of fixed values, because
    // the sheet is built without knowing which appearance it will be drawn in.
    auto accent = [](Appearance appearance) { return Theme::accent(appearance); };
    auto primary = [](Appearance appearance) { return Theme::primaryText(appearance); };
    grid->addWidget(new SymbolView(symbol.name, 18, QFont::Medium, accent), row, column);
    grid->addWidget(new SymbolView(symbol.name, 11, QFont::Normal, primary), row, column + 1);
    grid->addWidget(plainLabel(qtText(symbol.name), Fonts::system(11), TextTone::secondary), row,
                    column + 2);
    ++index;
  }
  return sheet;
}

TEST(KitScreenshotTest, KitPage) {
  for (Appearance appearance : viewtest::kAppearances) {
    // A new page for each appearance, so that no state of the first picture reaches the second.
    auto page = kitPage();
    viewtest::saveScreenshot(*page, "kit", appearance, 560);
  }
}

TEST(KitScreenshotTest, Symbols) {
  for (Appearance appearance : viewtest::kAppearances) {
    auto sheet = symbolSheet();
    viewtest::saveScreenshot(*sheet, "symbols", appearance);
  }
}

}  // namespace
}  // namespace tarnwick
