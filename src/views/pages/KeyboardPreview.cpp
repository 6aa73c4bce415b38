/*
 * Keeps a card's widgets and its drawn keyboard in step with four members: the rules, the input
 * keycaps, the chosen rule's identifier and the side shown. The setters and the click handlers
 * change those members and then call refresh(), which has keyboardPreviewState() work out one
 * state, copies it into the menu, the chips and the "Rule off" label, and asks for a repaint.
 * paintEvent() and isLit() work the state out again from the same members instead of storing it.
 * The keyboard is no widget: a spacer in the layout reserves its rectangle, and the drawing reads
 * that rectangle back.
 */
#include "views/pages/KeyboardPreview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/pages/ChordChip.h"
#include "views/pages/KeyboardDiagram.h"
#include "views/pages/KeyboardDiagramModel.h"
#include "views/pages/KeyboardPreviewModel.h"
#include "views/pages/RuleMenuButton.h"

namespace tarnwick {

namespace {

constexpr qreal kKeyboardPreviewCornerRadius = 13;
// The six rows need 15 + 5 × 22 points for the caps and 5 × 3.5 for the gaps, 142.5 in all, so
// centring leaves 11.75 points above and below them.
constexpr int kDiagramHeight = 166;
constexpr int kDividerHeight = 1;
constexpr int kChipsHeight = 42;
constexpr qreal kDotStep = 8;
constexpr qreal kDotOffset = 3;
// At this width the keyboard's rows are 560 - 32 = 528 points wide.
constexpr int kPreferredWidth = 560;
// Below this width caps of one unit would vanish.
constexpr int kKeyboardPreviewMinimumWidth = 300;

// Works on a copy of the palette, since a widget's own is handed out read-only, so the other roles
// keep their colours. WindowText is the role a QLabel draws its text in.
void setTextColour(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  widget.setPalette(palette);
}

}  // namespace

// The widgets are made without a parent and get one when a layout takes them: the header's and the
// chips row become children of the card, the chips and "Rule off" children of the chips row. The
// closing refresh() fills them, so it has to come after they exist.
KeyboardPreview::KeyboardPreview(std::vector<Mapping> rules, KeyboardKeycaps inputKeycaps,
                                 QWidget* parent)
    : QWidget(parent),
      rules_(std::move(rules)),
      inputKeycaps_(inputKeycaps),
      selection_(initialPreviewSelection()),
      layout_(new QVBoxLayout(this)),
      ruleMenu_(new RuleMenuButton),
      diagram_(new QSpacerItem(0, kDiagramHeight, QSizePolicy::Expanding, QSizePolicy::Fixed)),
      inputChip_(new ChordChip),
      outputChip_(new ChordChip),
      ruleOff_(plainLabel("Rule off", Fonts::caption())),
      chipsRow_(new QWidget) {
  const KeyboardPreviewColours& colours = Theme::keyboardPreview();
  // The card may grow in width, but its height stays at what sizeHint() gives, so spare room on
  // the page doesn't stretch it.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(19, 14, 19, 0);
  header->setSpacing(8);
  const QFont titleFont = Fonts::system(14, QFont::DemiBold);
  header->addWidget(new SymbolView("keyboard", titleFont.pixelSize(), QFont::Normal,
                                   [](Appearance) { return Theme::mint(); }));
  QLabel* title = plainLabel("Keyboard preview", titleFont);
  setTextColour(*title, colours.text);
  header->addWidget(title);
  header->addStretch();
  header->addWidget(ruleMenu_);

  auto* chips = new QHBoxLayout(chipsRow_);
  chipsRow_->setFixedHeight(kChipsHeight);
  chips->setContentsMargins(18, 0, 18, 0);
  chips->setSpacing(12);
  chips->addWidget(inputChip_);
  // The colour is captured by value and the appearance passed in is ignored, so the arrow looks
  // the same in light and dark.
  chips->addWidget(new SymbolView("arrow.right", 11, QFont::Normal,
                                  [arrow = colours.arrow](Appearance) { return arrow; }));
  chips->addWidget(outputChip_);
  chips->addStretch();
  setTextColour(*ruleOff_, colours.ruleOff);
  chips->addWidget(ruleOff_);

  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addLayout(header);
  // The layout owns the spacer from here on; diagram_ stays as a plain pointer for reading its
  // geometry.
  layout_->addItem(diagram_);
  // An empty strip for the divider that paintEvent() draws. With the diagram from 40 to 206, the
  // divider fills 206 to 207 and the chips row starts at 207.
  layout_->addSpacing(kDividerHeight);
  layout_->addWidget(chipsRow_);

  // Each chip names its side instead of toggling, so a click on the chip already chosen changes
  // nothing: refresh() sets both checked states from output_ again.
  connect(inputChip_, &QAbstractButton::clicked, this, [this] { showOutput(false); });
  connect(outputChip_, &QAbstractButton::clicked, this, [this] { showOutput(true); });
  refresh();
}

void KeyboardPreview::setRules(std::vector<Mapping> rules, KeyboardKeycaps inputKeycaps) {
  // Drawing the keyboard is costly, and most changes of the settings leave the rules as they were.
  if (rules == rules_ && inputKeycaps == inputKeycaps_) return;
  // selection_ is left alone even when its rule is gone. With "b" chosen from a and b, dropping b
  // shows a, and bringing b back shows b again.
  rules_ = std::move(rules);
  inputKeycaps_ = inputKeycaps;
  refresh();
}

// The identifier is stored without a check, because keyboardPreviewState() falls back to the first
// rule when none has it.
void KeyboardPreview::select(const std::string& id) {
  selection_ = id;
  refresh();
}

void KeyboardPreview::showOutput(bool output) {
  output_ = output;
  refresh();
}

// Brings the child widgets up to date with the members. Whatever changes a member the state
// depends on has to call this afterwards, or the menu and chips would disagree with the keyboard
// painted next.
void KeyboardPreview::refresh() {
  const KeyboardPreviewState state = keyboardPreviewState(rules_, inputKeycaps_, selection_,
                                                          output_);

  const QString menuTitle = QString::fromStdString(state.menuTitle);
  ruleMenu_->setText(menuTitle);
  ruleMenu_->setAccessibleName(menuTitle);
  ruleMenu_->setEnabled(state.menuEnabled);
  QMenu* menu = ruleMenu_->menu();
  // Clearing deletes the old actions and their connections with them, so rebuilding the menu
  // leaves no stale entries or double calls.
  menu->clear();
  for (const RuleMenuItem& item : state.menuItems) {
    QAction* action = menu->addAction(menuText(item.title));
    if (item.checked) action->setIcon(symbolIcon("checkmark", 11, palette().color(QPalette::Text)));
    // Overrides the application-wide setting that can hide icons in menus; without it the
    // checkmark might not appear.
    action->setIconVisibleInMenu(true);
    // The identifier is copied into the handler, since item belongs to a state that ends with this
    // call.
    connect(action, &QAction::triggered, this, [this, id = item.id] { select(id); });
  }

  // Pairs each chip with its half of the state, so one loop fills both sides alike.
  const std::pair<ChordChip*, const PreviewChip*> chips[] = {{inputChip_, &state.input},
                                                             {outputChip_, &state.output}};
  for (const auto& [chip, content] : chips) {
    chip->setContent(QString::fromStdString(content->title),
                     QString::fromStdString(content->chordText));
    chip->setChecked(content->selected);
    chip->setToolTip(QString::fromStdString(content->help));
    chip->setAccessibleName(QString::fromStdString(content->accessibleLabel));
  }
  ruleOff_->setVisible(state.showsRuleOff);
  // The card paints the keyboard itself, so changing the child widgets alone wouldn't redraw the
  // lit caps.
  update();
}

// Lays the diagram out again with the state and area that painting uses, so the answer follows the
// members even before a repaint. The search goes on past an unlit cap with this legend: one lit
// cap among several is enough, and an unknown legend gives false.
bool KeyboardPreview::isLit(const std::string& legend) const {
  const KeyboardPreviewState state = keyboardPreviewState(rules_, inputKeycaps_, selection_,
                                                          output_);
  const QRectF area = diagramArea();
  for (const DiagramCap& cap :
       layoutDiagram(state.diagramKeycaps, state.chord, area.width(), area.height())) {
    if (cap.legend == legend && cap.lit) return true;
  }
  return false;
}

// The layout sets this rectangle, in the card's own coordinates, so it is meaningful once the
// layout has run.
QRectF KeyboardPreview::diagramArea() const { return QRectF(diagram_->geometry()); }

// The width is a constant because the spacer asks for none; the height is the sum the layout finds
// for header, diagram, divider and chips.
QSize KeyboardPreview::sizeHint() const { return {kPreferredWidth, layout_->sizeHint().height()}; }

QSize KeyboardPreview::minimumSizeHint() const {
  return {kKeyboardPreviewMinimumWidth, layout_->minimumSize().height()};
}

void KeyboardPreview::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The menu's checkmark is drawn in the text colour of the appearance.
  if (event->type() == QEvent::PaletteChange) refresh();
}

// Paints from back to front: gradient, dots, keyboard, divider, chips background. The child
// widgets are drawn by Qt afterwards and so lie on top.
void KeyboardPreview::paintEvent(QPaintEvent*) {
  const KeyboardPreviewColours& colours = Theme::keyboardPreview();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = rect();
  // Set before the first fill, so that everything painted below is cut to the rounded corners.
  painter.setClipPath(continuousRoundedRect(card, kKeyboardPreviewCornerRadius));

  QLinearGradient gradient(card.topLeft(), card.bottomRight());
  gradient.setColorAt(0, colours.gradientStart);
  gradient.setColorAt(1, colours.gradientEnd);
  painter.fillRect(card, gradient);
  // One-point dots at 3, 11, 19 and so on in both directions. A card 560 wide gets 70 in a row,
  // the last at 555.
  for (qreal y = kDotOffset; y < card.height(); y += kDotStep) {
    for (qreal x = kDotOffset; x < card.width(); x += kDotStep) {
      painter.fillRect(QRectF(x, y, 1, 1), colours.dot);
    }
  }

  const QRectF area = diagramArea();
  const KeyboardPreviewState state = keyboardPreviewState(rules_, inputKeycaps_, selection_,
                                                          output_);
  paintKeyboardDiagram(painter, area, state.diagramKeycaps, state.chord);

  // A QRectF's bottom is its top plus its height, so the divider starts exactly where the diagram
  // ends.
  const QRectF divider(0, area.bottom(), card.width(), kDividerHeight);
  // The theme's line goes down first and the card's divider colour over it; where that colour is
  // translucent, both show.
  painter.fillRect(divider, Theme::line(Theme::appearance(*this)));
  painter.fillRect(divider, colours.divider);
  painter.fillRect(QRectF(chipsRow_->geometry()), colours.chipsBackground);
}

}  // namespace tarnwick
