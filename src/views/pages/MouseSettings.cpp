/*
 * Builds the mouse page once, with its header, three tabs and closing hint, and from then on only
 * updates those widgets. Data goes round in a circle: a control's handler copies the configuration
 * last presented, changes one mouse option in it and hands the whole to the write action, and
 * present() later brings the stored result back into the controls. The handlers compare with and
 * build on inputs_, so present() must store it before touching a control. Pickers, sliders and
 * tabs identify enum cases by their position, which ties the order of the lists to the enums'
 * values.
 */
#include "views/pages/MouseSettings.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>

#include "views/editors/PageParts.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/CardRows.h"
#include "views/kit/CardSurface.h"
#include "views/kit/Fonts.h"
#include "views/kit/PageTitle.h"
#include "views/kit/SegmentedControl.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Stepper.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Toggle.h"

namespace tarnwick {

namespace {

// Widths are fixed, so pickers of one kind line up from row to row whatever their titles.
constexpr int kDirectionWidth = 130;
constexpr int kActionWidth = 150;
constexpr int kSliderWidth = 105;
constexpr int kSpeedTextWidth = 34;
constexpr int kTabSpacing = 14;
constexpr int kShortcutSidePadding = 17;
constexpr int kShortcutBottomPadding = 13;

// The titles follow the order of allCases, and present() selects an entry by casting the enum to
// int. A case's value must thus equal its place in the list: MouseTab::pointer is 1 and has the
// second title, "Pointer".
template <class E>
QStringList rawValues() {
  QStringList titles;
  for (E value : allCases<E>()) titles << qtText(rawValue(value));
  return titles;
}

// Undoes the cast made in present(). The index must be that of an existing entry: -1, Qt's value
// for no selection, would become a huge std::size_t.
template <class E>
E caseAt(int index) {
  return allCases<E>().at(static_cast<std::size_t>(index));
}

// Constructing the layout on the tab installs it there, so widgets added to the column later
// become the tab's children. The margins are zero because the page's own column already sets the
// tab in.
QVBoxLayout* tabColumn(QWidget& tab) {
  auto* column = new QVBoxLayout(&tab);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kTabSpacing);
  return column;
}

// A secondary line led by a symbol, in the given style.
QWidget* symbolLine(std::string_view symbol, QLabel* text, QWidget** symbolView) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  // The symbol takes its size from the label's font. pixelSize() is -1 for a font set in points,
  // so the label must come with a font sized in pixels.
  auto* view = new SymbolView(
      symbol, text->font().pixelSize(), QFont::Normal,
      [](Appearance appearance) { return Theme::secondaryText(appearance); });
  row->addWidget(view, 0, Qt::AlignVCenter);
  row->addWidget(text, 1);
  // Handed out for a caller that hides the symbol apart from the text, as the pointer status does;
  // the hint at the page's foot passes null.
  if (symbolView) *symbolView = view;
  return line;
}

}  // namespace

// The order matters: the three tabs must be built before showTab() and present() run, since both
// reach through the widget pointers that the builders set.
MouseSettings::MouseSettings(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  QVBoxLayout* column = pageColumn(*this);
  enable_ = mouseToggle("Enable Mouse", &MouseOptions::enabled);
  column->addWidget(
      pageHeader("Mouse", "Customize your scroll wheel, pointer, and extra buttons.", enable_));

  QStringList tabs;
  for (MouseTab tab : allCases<MouseTab>()) tabs << qtText(rawValue(tab));
  tabs_ = new SegmentedControl("Mouse settings", tabs,
                               [this](int index) { showTab(caseAt<MouseTab>(index)); });
  column->addWidget(tabs_);

  // Listed in the order of MouseTab, because showTab() compares a page's index with the enum's
  // value.
  tabPages_ = {wheelTab(), pointerTab(), buttonsTab()};
  for (QWidget* page : tabPages_) column->addWidget(page);

  QLabel* hint = plainLabel("Turn on Mouse to apply these settings.", Fonts::caption(),
                            TextTone::secondary);
  offHint_ = symbolLine("power", hint, nullptr);
  // Its room is kept while it is hidden, at the page's foot: the mouse switch then changes the
  // page's height in no layout, which would move and draw again every card above it.
  QSizePolicy keepsRoom = offHint_->sizePolicy();
  keepsRoom.setRetainSizeWhenHidden(true);
  offHint_->setSizePolicy(keepsRoom);
  column->addWidget(offHint_);
  // Height beyond what the page needs stays below it: a card keeps the height of its rows.
  column->addStretch(1);
  // Hides the two other tabs, which were all added to the column in a visible state.
  showTab(MouseTab::wheel);
  // Fills the controls from default inputs, so the page is consistent before a model is bound. The
  // argument is inputs_ itself, which makes the assignment in present() a harmless
  // self-assignment.
  present(inputs_);
}

void MouseSettings::showTab(MouseTab tab) {
  // The tabs are built once and only hidden, so leaving Scrolling discards its readout here.
  if (tab != MouseTab::wheel) pad_->discardReadout();
  tab_ = tab;
  tabs_->setSelected(static_cast<int>(tab));
  for (std::size_t i = 0; i < tabPages_.size(); ++i) {
    tabPages_[i]->setVisible(i == static_cast<std::size_t>(tab));
  }
}

QWidget* MouseSettings::wheelTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = tabColumn(*tab);

  vertical_ = directionPicker("Vertical wheel", &MouseOptions::vertical);
  horizontal_ = directionPicker("Horizontal wheel", &MouseOptions::horizontal);
  fixedSteps_ = mouseToggle("Fixed scroll distance", &MouseOptions::fixedSteps);
  zoom_ = mouseToggle("Ctrl + wheel to zoom", &MouseOptions::controlZoom);

  // The bounds are 64-bit in the model, but at 1 and 12 they fit the stepper's int.
  lines_ = new Stepper("Lines per step", static_cast<int>(kMinimumLines),
                       static_cast<int>(kMaximumLines));
  connect(lines_, &QAbstractSlider::valueChanged, this, [this](int value) {
    // Compared with the stored value, so that a signal which brings nothing new causes no write.
    if (value == inputs_.config.mouse().lines) return;
    change([value](MouseOptions& options) { options.lines = value; });
  });
  // Kept in a member because present() shows or hides the row through wheelRows_, depending on the
  // fixed scroll distance.
  linesRow_ = new SettingRow(
      "Lines per step", "Applies to both wheel axes. Apps control the height of a line.", lines_);

  wheelRows_ = new CardRows({
      new SettingRow("Vertical wheel",
                     "Windows mode scrolls the page up when you roll the wheel away.", vertical_),
      new SettingRow("Horizontal wheel",
                     "Set a separate direction for a tilt wheel or thumb wheel.", horizontal_),
      new SettingRow("Fixed scroll distance",
                     "Send a consistent number of lines for each wheel step.", fixedSteps_),
      linesRow_,
      new SettingRow("Ctrl + wheel to zoom",
                     "Roll up to zoom in or down to zoom out in apps with zoom shortcuts.", zoom_),
  });
  column->addWidget(cardSurface(wheelRows_));
  pad_ = new WheelTestPad(actions_.receiveScroll);
  column->addWidget(pad_);
  column->addWidget(note(
      "Wheel settings apply to discrete wheel events. Trackpad gestures and continuous scrolling "
      "use macOS scrolling.",
      Fonts::caption()));
  // Takes up spare height inside the tab, so the cards are not stretched apart.
  column->addStretch(1);
  return tab;
}

QWidget* MouseSettings::pointerTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = tabColumn(*tab);

  pointer_ = popUpPicker("Pointer tracking", rawValues<PointerMode>(), kDirectionWidth);
  // activated comes from a user's choice and not from setCurrentIndex(), so present() can set the
  // picker without starting a write.
  connect(pointer_, &QComboBox::activated, this, [this](int index) {
    const PointerMode mode = caseAt<PointerMode>(index);
    change([mode](MouseOptions& options) { options.pointerMode = mode; });
  });

  speed_ = new QSlider(Qt::Horizontal);
  // Positions 0 to 11 stand for 0.25 to 3.0 in steps of 0.25; the slider never handles the speed
  // itself.
  speed_->setRange(0, kSpeedPositions);
  // A click in the groove moves one step, 0.25. Qt's default page step of 10 would cross nearly
  // the whole range.
  speed_->setPageStep(1);
  speed_->setFixedWidth(kSliderWidth);
  speed_->setAccessibleName("Tracking speed");
  connect(speed_, &QSlider::valueChanged, this, [this](int position) {
    const double speed = speedAtPosition(position);
    // Compares positions, not speeds, so a stored speed between two steps is not rounded just by
    // being shown. A stored 1.1 lies at (1.1 - 0.25) / 0.25 = 3.4, position 3; a signal for
    // position 3 then leaves 1.1 as it is instead of writing 1.0.
    if (speedPosition(inputs_.config.mouse().trackingSpeed) == position) return;
    change([speed](MouseOptions& options) { options.trackingSpeed = speed; });
  });
  // Of a fixed size, so that its new value at each step of a drag lays out nothing around it.
  speedText_ = plainLabel({}, Fonts::monospaced(10));
  speedText_->setFixedSize(kSpeedTextWidth, QFontMetrics(speedText_->font()).height());
  auto* speedControl = new QWidget;
  auto* speedLayout = new QHBoxLayout(speedControl);
  speedLayout->setContentsMargins(0, 0, 0, 0);
  speedLayout->setSpacing(8);
  speedLayout->addWidget(speed_);
  speedLayout->addWidget(speedText_, 0, Qt::AlignVCenter);
  speedRow_ = new SettingRow("Tracking speed",
                             "Adjust the pointer travel of compatible USB and Bluetooth mice.",
                             speedControl);

  pointerRows_ = new CardRows({
      new SettingRow(
          "Pointer tracking",
          "Linear movement keeps the same gain at every hand speed. Accelerated movement "
          "uses the macOS curve.",
          pointer_),
      speedRow_,
  });
  column->addWidget(cardSurface(pointerRows_));

  statusText_ = wrappedLabel({}, Fonts::callout(), TextTone::secondary);
  // The symbol is kept apart because only the tuner's own report carries it; the text about when
  // tuning takes effect stands without.
  status_ = symbolLine("computermouse", statusText_, &statusSymbol_);
  column->addWidget(status_);
  column->addWidget(
      note("Choosing System, pausing Tarnwick, or quitting normally restores the previous tracking "
           "settings.",
           Fonts::caption()));
  column->addStretch(1);
  return tab;
}

QWidget* MouseSettings::buttonsTab() {
  auto* tab = new QWidget;
  QVBoxLayout* column = tabColumn(*tab);
  column->addWidget(cardSurface(new CardRows({
      buttonBlock(0, "Middle button", "Press the scroll wheel.", &MouseOptions::middle),
      buttonBlock(1, "Button 4", "Usually the rear thumb button.", &MouseOptions::fourth),
      buttonBlock(2, "Button 5", "Usually the front thumb button.", &MouseOptions::fifth),
  })));
  column->addWidget(
      note("Back and Forward send the Mac navigation shortcuts used by Finder and browsers. System "
           "default preserves an app\u2019s own button action.",
           Fonts::caption()));
  column->addStretch(1);
  return tab;
}

// The index chooses the slot in buttons_, and the member pointer chooses the option that the slot
// edits. present() later walks the slots through that pointer, so each slot must be filled before
// the first present().
QWidget* MouseSettings::buttonBlock(std::size_t index, const QString& title, const QString& detail,
                                    MouseButtonBinding MouseOptions::*binding) {
  ButtonBlock& block = buttons_[index];
  block.binding = binding;
  block.picker = popUpPicker(title, rawValues<MouseButtonAction>(), kActionWidth);
  connect(block.picker, &QComboBox::activated, this, [this, binding](int choice) {
    const MouseButtonAction action = caseAt<MouseButtonAction>(choice);
    // Changes the action alone. The custom shortcut stays stored, so it is there again when the
    // user returns to the custom action.
    change([binding, action](MouseOptions& options) { (options.*binding).action = action; });
  });
  block.shortcut = new ShortcutPicker(
      qtText(customShortcutTitle(title.toStdString())),
      {[this, binding] { return (inputs_.config.mouse().*binding).custom; },
       [this, binding](const Shortcut& shortcut) {
         change(
             [binding, shortcut](MouseOptions& options) { (options.*binding).custom = shortcut; });
       }},
      KeyboardKeycaps::shared);
  // The wrapper carries the padding, so hiding it removes the editor and the space around it
  // together.
  block.shortcutRow = new QWidget;
  auto* shortcutLayout = new QVBoxLayout(block.shortcutRow);
  shortcutLayout->setContentsMargins(kShortcutSidePadding, 0, kShortcutSidePadding,
                                     kShortcutBottomPadding);
  shortcutLayout->addWidget(block.shortcut);

  auto* widget = new QWidget;
  auto* stack = new QVBoxLayout(widget);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(new SettingRow(title, detail, block.picker));
  stack->addWidget(block.shortcutRow);
  return widget;
}

// The member pointer lets one handler serve both wheels; it is captured by value and stays valid
// after this call.
QComboBox* MouseSettings::directionPicker(const QString& title,
                                          WheelDirection MouseOptions::*field) {
  QComboBox* picker = popUpPicker(title, rawValues<WheelDirection>(), kDirectionWidth);
  connect(picker, &QComboBox::activated, this, [this, field](int index) {
    const WheelDirection direction = caseAt<WheelDirection>(index);
    change([field, direction](MouseOptions& options) { options.*field = direction; });
  });
  return picker;
}

Toggle* MouseSettings::mouseToggle(const QString& name, bool MouseOptions::*field) {
  auto* toggle = new Toggle(name);
  // clicked is not emitted by setChecked(), which present() uses, whereas toggled would be and
  // would turn a refresh into a write.
  connect(toggle, &QAbstractButton::clicked, this, [this, field](bool on) {
    change([field, on](MouseOptions& options) { options.*field = on; });
  });
  return toggle;
}

void MouseSettings::write(Configuration config) const {
  // With no write action set, the change is dropped, and inputs_ keeps the earlier value.
  if (actions_.write) actions_.write(std::move(config));
}

void MouseSettings::present(const MousePageInputs& inputs) {
  // Stored before the controls are updated: the shortcut pickers refreshed below read their value
  // from inputs_ and would otherwise show the previous one.
  inputs_ = inputs;
  const MouseOptions options = inputs.config.mouse();
  const MouseRows rows = mouseRows(options);

  enable_->setChecked(options.enabled);
  vertical_->setCurrentIndex(static_cast<int>(options.vertical));
  horizontal_->setCurrentIndex(static_cast<int>(options.horizontal));
  fixedSteps_->setChecked(options.fixedSteps);
  wheelRows_->setRowShown(linesRow_, rows.lines);
  {
    // Unlike a picker's activated, a slider's valueChanged also comes from setValue(). Blocked, it
    // cannot send a value that was merely presented back as a change.
    const QSignalBlocker quiet(lines_);
    lines_->setValue(static_cast<int>(options.lines));
  }
  zoom_->setChecked(options.controlZoom);

  pointer_->setCurrentIndex(static_cast<int>(options.pointerMode));
  pointerRows_->setRowShown(speedRow_, rows.trackingSpeed);
  {
    const QSignalBlocker quiet(speed_);
    speed_->setValue(speedPosition(options.trackingSpeed));
  }
  // Shows the stored speed, not the slider's step: 1.1 reads 1.10 while the slider rests at
  // position 3. The decimal mark is that of the default locale.
  speedText_->setText(QLocale().toString(options.trackingSpeed, 'f', 2));

  const std::optional<PointerStatusLine> status = pointerStatusLine(inputs.pointerStatus,
                                                                    options.pointerMode);
  // With no status the whole line goes, and its old text stays behind unseen until a new status
  // replaces it.
  status_->setVisible(status.has_value());
  if (status) {
    statusText_->setText(QString::fromStdString(status->text));
    statusSymbol_->setVisible(status->withSymbol);
  }

  for (ButtonBlock& block : buttons_) {
    const MouseButtonBinding& binding = options.*block.binding;
    block.picker->setCurrentIndex(static_cast<int>(binding.action));
    // Decided from the stored action, so the editor appears after the choice has been written and
    // presented again, not at the click.
    block.shortcutRow->setVisible(showsCustomShortcut(binding));
    block.shortcut->refresh();
  }
  offHint_->setVisible(rows.offHint);
}

}  // namespace tarnwick
