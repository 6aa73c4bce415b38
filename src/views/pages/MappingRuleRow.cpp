/*
 * Builds one row of the mapping table: a wide button that holds the title, input and output
 * columns, next to a fixed-width box with the switch and the edit button. The constructor arranges
 * the widgets and leaves it to present() to fill them, and later calls of present() reuse the same
 * widgets for a changed state. Clicks pass the stored rule to the callbacks in Actions. The row
 * reports the widths its input and output would like, and its table answers with shared ones
 * through setColumns().
 */
#include "views/pages/MappingRuleRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "views/kit/ChordView.h"
#include "views/kit/ElidedText.h"
#include "views/kit/FocusRing.h"
#include "views/kit/Fonts.h"
#include "views/kit/SymbolButton.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/kit/Toggle.h"

namespace tarnwick {

namespace {

constexpr int kMappingRuleRowMinimumHeight = 42;
constexpr int kRowPadding = 7;
constexpr int kTitleGap = 8;

}  // namespace

// The name and the keys as one plain button: its hit area is the whole rectangle they take.
class MappingRuleRow::RowButton : public QAbstractButton {
 public:
  // Takes focus by the Tab key and not by a click, so clicking a row doesn't move the focus away
  // from where it was.
  explicit RowButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // May be narrower than what it shows would like: the title is cut to fit.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
  }

 protected:
  // The labels and chords are child widgets that draw themselves, so the button adds just the
  // focus ring. The pen is 1.5 wide on a path 1 point inside the edge, so its outer side ends 0.25
  // inside and isn't clipped.
  void paintEvent(QPaintEvent*) override {
    if (!showsFocusRing(*this)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent(Theme::appearance(*this)), 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
  }
};

// Several widgets start with empty texts because present() sets them at the end. The plain widgets
// created here get their parents from the layouts that take them.
MappingRuleRow::MappingRuleRow(const MappingRow& row, Actions actions, QWidget* parent)
    : QWidget(parent),
      row_(row),
      actions_(std::move(actions)),
      open_(new RowButton(this)),
      title_(new ElidedText({}, Fonts::system(12, QFont::DemiBold))),
      caption_(plainLabel({}, Fonts::caption2(), TextTone::secondary)),
      warning_(
          plainLabel("Shortcut used by another feature", Fonts::caption2(), TextTone::secondary)),
      input_(new ChordView(row.rule.input, row.inputKeycaps)),
      output_(new ChordView({}, KeyboardKeycaps::mac)),
      desktop_(new QWidget),
      toggle_(new Toggle({}, Toggle::Size::mini)),
      edit_(new SymbolButton("pencil", Fonts::caption().pixelSize(),
                             [](Appearance appearance) { return Theme::secondaryText(appearance); },
                             {})) {
  setMinimumHeight(kMappingRuleRowMinimumHeight);

  // The title, caption and warning share one column; a hidden caption or warning takes no room,
  // and the stretches above and below keep the rest centred.
  auto* texts = new QWidget;
  auto* textsLayout = new QVBoxLayout(texts);
  // A cut title ends with its ellipsis clear of the input column.
  textsLayout->setContentsMargins(0, 0, kTitleGap, 0);
  textsLayout->setSpacing(3);
  // Together, centred beside chords that take two lines.
  textsLayout->addStretch();
  textsLayout->addWidget(title_);
  textsLayout->addWidget(caption_);
  textsLayout->addWidget(warning_);
  textsLayout->addStretch();
  titleColumn_ = new MappingTableColumn(texts);

  // Stands in for the output chord when the rule's output isn't a shortcut; present() shows one of
  // the two.
  auto* desktopRow = new QHBoxLayout(desktop_);
  desktopRow->setContentsMargins(0, 0, 0, 0);
  desktopRow->setSpacing(4);
  desktopRow->addWidget(
      new SymbolView("desktopcomputer", Fonts::caption().pixelSize(), QFont::Normal,
                     [](Appearance appearance) { return Theme::primaryText(appearance); }));
  desktopRow->addWidget(plainLabel("Show desktop", Fonts::caption()));
  desktopRow->addStretch();
  desktop_->setAccessibleName("Show desktop");

  // The chords wrap at their columns' width, less the input's gutter.
  output_->wrapAtItsWidth();
  auto* outputs = new QWidget;
  auto* outputLayout = new QVBoxLayout(outputs);
  outputLayout->setContentsMargins(0, 0, 0, 0);
  outputLayout->addWidget(output_);
  outputLayout->addWidget(desktop_);
  outputColumn_ = new MappingTableColumn(outputs);
  input_->wrapAtItsWidth();
  inputColumn_ = new MappingTableColumn(input_, kMappingInputGutter);

  auto* content = new QHBoxLayout(open_);
  content->setContentsMargins(0, kRowPadding, 0, kRowPadding);
  content->setSpacing(kColumnSpacing);
  // The title takes the stretch, so spare width goes to it while the input and output columns stay
  // beside it.
  content->addWidget(titleColumn_, 1);
  content->addWidget(inputColumn_, 0, Qt::AlignVCenter);
  content->addWidget(outputColumn_, 0, Qt::AlignVCenter);
  // The button takes every click on what it shows.
  for (QWidget* child : open_->findChildren<QWidget*>()) {
    // findChildren() is recursive but sees just the widgets that are already inside the button, so
    // this has to follow the three addWidget() calls above. A child added later would take clicks
    // itself unless it got the same attribute.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // As wide as the header's room for them, whatever the switch's size, so the columns line up.
  auto* controls = new QWidget;
  controls->setFixedWidth(kControlsWidth);
  auto* controlsLayout = new QHBoxLayout(controls);
  controlsLayout->setContentsMargins(0, 0, 0, 0);
  controlsLayout->setSpacing(kColumnSpacing);
  // Pushes the switch and the pencil to the right end of the fixed width.
  controlsLayout->addStretch();
  controlsLayout->addWidget(toggle_, 0, Qt::AlignVCenter);
  controlsLayout->addWidget(edit_, 0, Qt::AlignVCenter);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
  layout->setSpacing(kColumnSpacing);
  layout->addWidget(open_, 1);
  layout->addWidget(controls);
  edit_->setFocusPolicy(Qt::TabFocus);

  // The handlers read row_ when clicked instead of capturing the rule, so after a present() they
  // pass on the rule as it is now.
  connect(open_, &QAbstractButton::clicked, this, [this] { actions_.open(row_.rule); });
  connect(edit_, &QAbstractButton::clicked, this, [this] { actions_.open(row_.rule); });
  // The flag is the switch's state after the click, so it is the state the user asks for.
  connect(toggle_, &QAbstractButton::clicked, this,
          [this](bool on) { actions_.setEnabled(row_.rule, on); });
  // Needs the widgets above. inputWidth_ is still 0 here, which makes this first call measure the
  // input although row_ already holds the same rule.
  present(row);
  // Its own widths until a table gives it the table's.
  setColumns(mappingColumns(inputWidth(), outputWidth()));
}

QAbstractButton* MappingRuleRow::openButton() const { return open_; }

// Takes widths worked out elsewhere; rows given the same columns line up with one another.
void MappingRuleRow::setColumns(const MappingColumns& columns) {
  titleColumn_->setWidths(columns.title);
  inputColumn_->setWidths(columns.input);
  outputColumn_->setWidths(columns.output);
}

// Goes by the rule, with the same test as present(), so it measures the widget that present()
// shows. The cast gives both branches one pointer type.
int MappingRuleRow::outputWidth() const {
  return (row_.rule.output.shortcut() ? static_cast<QWidget*>(output_) : desktop_)
      ->sizeHint()
      .width();
}

// Can be called again and again for the same rule. The input is measured again just when its chord
// has changed, since that takes three measurements; with widths of 60, 52 and 74 on the three
// keyboards, inputWidth_ becomes 74.
void MappingRuleRow::present(const MappingRow& row) {
  if (row.rule.input != row_.rule.input || inputWidth_ == 0) {
    // On whichever keyboard is the widest, so that choosing another keyboard moves no column.
    inputWidth_ = 0;
    for (KeyboardKeycaps keycaps :
         {KeyboardKeycaps::shared, KeyboardKeycaps::mac, KeyboardKeycaps::windows}) {
      inputWidth_ = std::max(inputWidth_, ChordView::oneLineWidth(row.rule.input, keycaps));
    }
  }
  // Replaced after the comparison above; done earlier, a new input would look unchanged and keep
  // its old width.
  row_ = row;
  const QString title = QString::fromStdString(row.rule.title);
  title_->setText(title);
  open_->setAccessibleName(title);
  caption_->setVisible(row.caption.has_value());
  caption_->setText(row.caption ? qtText(*row.caption) : QString());
  warning_->setVisible(row.reserved);
  input_->setShortcut(row.rule.input, row.inputKeycaps);
  const Shortcut* output = row.rule.output.shortcut();
  // Exactly one of the chord and the desktop label shows; the chord view keeps its former shortcut
  // while hidden.
  output_->setVisible(output != nullptr);
  desktop_->setVisible(output == nullptr);
  if (output) output_->setShortcut(*output, KeyboardKeycaps::mac);
  // setChecked() doesn't emit clicked, so showing a state doesn't report a change back through the
  // callbacks.
  toggle_->setChecked(row.rule.enabled);
  toggle_->setAccessibleName("Enable " + title);
  edit_->setAccessibleName("Edit " + title);
}

}  // namespace tarnwick
