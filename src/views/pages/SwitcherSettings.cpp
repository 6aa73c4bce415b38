/*
 * Builds the switcher's settings page once, then redraws it from the inputs handed to present().
 * Each control that edits settings copies the configuration held in inputs_, changes its part and
 * passes the whole copy to write(), while plain buttons call the host's other actions. Toggles
 * register a reader in toggles_ as they are made, and present() runs those readers, so a new
 * toggle needs no line of its own there. build() has to run before present(), which uses the
 * widgets that build() and its section methods create.
 */
#include "views/pages/SwitcherSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/editors/PageParts.h"
#include "views/kit/CardRows.h"
#include "views/kit/CardSurface.h"
#include "views/kit/Fonts.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Toggle.h"
#include "views/pages/SwitcherStyleCard.h"

namespace tarnwick {

namespace {

constexpr int kSectionSpacing = 10;
constexpr int kPickerWidth = 140;
constexpr int kInheritInset = 12;

// Passing the section as the layout's parent installs the layout on it, so callers only add
// widgets to the returned column. Without a title no label is added, which lets
// appearanceSection() place its title in a row beside the buttons.
QVBoxLayout* sectionColumn(QWidget& section, const QString& title = {}) {
  auto* column = new QVBoxLayout(&section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSectionSpacing);
  if (!title.isEmpty()) column->addWidget(sectionTitle(title));
  return column;
}

// "Allowed" beside a filled check mark, in the accent colour.
QWidget* allowedLabel() {
  auto* allowed = new QWidget;
  auto* row = new QHBoxLayout(allowed);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const QFont font = Fonts::system(10, QFont::Bold);
  // The symbol takes its size from the label's font, so the two stay matched if the font changes.
  // Its colour is given as a function of the appearance, not as one fixed colour.
  row->addWidget(new SymbolView("checkmark.circle.fill", font.pixelSize(), QFont::Bold,
                                [](Appearance appearance) { return Theme::accent(appearance); }));
  QLabel* text = plainLabel("Allowed", font);
  text->setForegroundRole(QPalette::Link);
  row->addWidget(text);
  allowed->setAccessibleName("Allowed");
  return allowed;
}

}  // namespace

// actions_ is filled before build() runs because build() tests actions_.browseKey to decide
// whether to create the key handler.
SwitcherSettings::SwitcherSettings(Actions actions, QWidget* scopePicker, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  build(scopePicker);
}

void SwitcherSettings::build(QWidget* scopePicker) {
  // The page says to browse the switcher it opens with the arrows, typing, Return and Escape.
  if (actions_.browseKey) new SwitcherBrowseKeys(this, actions_.browseKey);
  QVBoxLayout* column = pageColumn(*this);
  // The page listens to clicked, which setChecked() does not emit. present() can therefore set a
  // toggle without causing a write; with toggled instead, each redraw that changed a switch would
  // write the configuration back.
  switcherToggle_ = new Toggle("Window switcher");
  connect(switcherToggle_, &QAbstractButton::clicked, this, [this](bool on) {
    Configuration config = inputs_.config;
    config.switcherOn = on;
    write(std::move(config));
  });
  // switcherOn is a field of the configuration itself, not of the switcher options, so this toggle
  // is registered by hand and not made through optionToggle().
  toggles_.emplace_back(switcherToggle_,
                        [](const SwitcherPageInputs& in) { return in.config.switcherOn; });
  column->addWidget(pageHeader(
      "Window switcher", "Find a window by its preview, title, or app name.", switcherToggle_));
  column->addWidget(appearanceSection());
  column->addWidget(windowsSection());
  column->addWidget(shortcutSection(scopePicker));
  column->addWidget(controlsSection());
}

QWidget* SwitcherSettings::appearanceSection() {
  auto* section = new QWidget;
  QVBoxLayout* column = sectionColumn(*section);

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(sectionTitle("Appearance"));
  titleRow->addStretch();
  openSwitcher_ = pushButton("Open switcher");
  setUpAccessibility_ = pushButton("Set up Accessibility");
  // Both buttons are placed in the title row, and present() shows exactly one of them, depending
  // on the Accessibility permission.
  connect(openSwitcher_, &QPushButton::clicked, this, [this] { actions_.openSwitcher(); });
  connect(setUpAccessibility_, &QPushButton::clicked, this,
          [this] { actions_.setUpAccessibility(); });
  titleRow->addWidget(openSwitcher_);
  titleRow->addWidget(setUpAccessibility_);
  column->addLayout(titleRow);

  auto* cards = new QHBoxLayout;
  cards->setSpacing(kSectionSpacing);
  // A default configuration is enough here, since only the style, symbol, title and hint are read.
  // Which card is chosen is set later by present().
  const std::vector<SwitcherStyleChoice> choices = switcherStyleChoices(Configuration{});
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const SwitcherStyleChoice& choice = choices[i];
    auto* card = new SwitcherStyleCard(choice.symbol, qtText(choice.title), qtText(choice.hint));
    // The style is copied out because the handler outlives this method, while choice refers to an
    // element of a local vector.
    const SwitcherStyle style = choice.style;
    connect(card, &QAbstractButton::clicked, this, [this, style] {
      write(changingSwitcher(inputs_.config, [style](SwitcherOptions& o) { o.style = style; }));
    });
    // present() finds a card again by this index, so both loops depend on switcherStyleChoices()
    // keeping its order. The array has three places, one for each choice; a fourth style needs a
    // larger array.
    styleCards_[i] = card;
    cards->addWidget(card, 1);
  }
  column->addLayout(cards);

  // The switch shows what autoSize() reports but writes the autoSizeEnabled field. The full-size
  // preview and remember switches below are split in the same way between an accessor and a stored
  // field.
  autoSizeCard_ = cardSurface(
      new SettingRow("Auto-size", "Use larger previews or icons when fewer windows are shown.",
                     optionToggle(
                         "Auto-size", [](const SwitcherOptions& o) { return o.autoSize(); },
                         [](SwitcherOptions& o, bool on) { o.autoSizeEnabled = on; })));
  column->addWidget(autoSizeCard_);
  column->addWidget(cardSurface(new SettingRow(
      "Full-size preview", "Show the highlighted window at its desktop size behind the switcher.",
      optionToggle(
          "Full-size preview", [](const SwitcherOptions& o) { return o.showsFullSizePreview(); },
          [](SwitcherOptions& o, bool on) { o.fullSizePreviewEnabled = on; }))));

  // The "Allowed" label and the button share the right end of the row. present() shows the label
  // once access is granted and the button until then.
  auto* access = new QWidget;
  auto* accessRow = new QHBoxLayout(access);
  accessRow->setContentsMargins(0, 0, 0, 0);
  accessRow->addStretch();
  allowed_ = allowedLabel();
  allowPreviews_ = pushButton("Allow previews");
  connect(allowPreviews_, &QPushButton::clicked, this, [this] { actions_.allowPreviews(); });
  accessRow->addWidget(allowed_);
  accessRow->addWidget(allowPreviews_);
  // The text for missing access is only a starting value; present() replaces it according to the
  // real permission.
  screenRecordingRow_ = new SettingRow("Screen Recording", qtText(screenRecordingDetail(false)),
                                       access);
  screenRecordingCard_ = cardSurface(screenRecordingRow_);
  column->addWidget(screenRecordingCard_);
  rememberCard_ = cardSurface(new SettingRow(
      "Remember window previews",
      "Keep the last snapshot in memory when you focus a window, so its card can show a preview on "
      "another Space.",
      optionToggle(
          "Remember window previews",
          [](const SwitcherOptions& o) { return o.remembersPreviews(); },
          [](SwitcherOptions& o, bool on) { o.rememberWindowPreviews = on; })));
  column->addWidget(rememberCard_);

  return section;
}

QWidget* SwitcherSettings::windowsSection() {
  auto* section = new QWidget;
  QVBoxLayout* column = sectionColumn(*section, "Windows to show");
  QStringList scopes;
  // The items are added in allCases order because the handler below turns a row index straight
  // back into a scope by its position in that same sequence.
  for (WindowScope scope : allCases<WindowScope>()) scopes << qtText(rawValue(scope));
  scope_ = popUpPicker("Scope", scopes, kPickerWidth);
  // activated is emitted when the user picks an item, not when setCurrentIndex() is called, so
  // present() can move the selection without writing.
  connect(scope_, &QComboBox::activated, this, [this](int index) {
    const WindowScope scope = allCases<WindowScope>().at(static_cast<std::size_t>(index));
    write(changingSwitcher(inputs_.config, [scope](SwitcherOptions& o) { o.scope = scope; }));
  });

  // includeMinimized lives on the configuration itself, while the hidden-apps setting is part of
  // the switcher options. That is why this toggle has its own handler and the other goes through
  // optionToggle().
  auto* minimized = new Toggle("Minimized windows");
  connect(minimized, &QAbstractButton::clicked, this, [this](bool on) {
    Configuration config = inputs_.config;
    config.includeMinimized = on;
    write(std::move(config));
  });
  toggles_.emplace_back(minimized,
                        [](const SwitcherPageInputs& in) { return in.config.includeMinimized; });

  column->addWidget(cardSurface(new CardRows({
      new SettingRow("Scope",
                     "All apps includes other displays and Spaces. Current display uses the screen "
                     "under the pointer.",
                     scope_),
      new SettingRow("Minimized windows", "Selecting a minimized window restores it.", minimized),
      new SettingRow("Hidden apps", "Selecting a window in a hidden app unhides the app.",
                     optionToggle(
                         "Hidden apps", [](const SwitcherOptions& o) { return o.includeHidden; },
                         [](SwitcherOptions& o, bool on) { o.includeHidden = on; })),
  })));
  return section;
}

// The scope picker is optional: with null, the section goes from its title straight to the
// modifier card.
QWidget* SwitcherSettings::shortcutSection(QWidget* scopePicker) {
  auto* section = new QWidget;
  QVBoxLayout* column = sectionColumn(*section, "Keyboard shortcut");
  if (scopePicker) column->addWidget(scopePicker);

  // The picker starts empty because its labels depend on the input keycaps, which are known only
  // when present() fills it.
  modifier_ = popUpPicker("Switcher modifier", {}, kPickerWidth);
  connect(modifier_, &QComboBox::activated, this, [this](int index) {
    // The row index is read as a position in allCases, which holds because switchKeyItems() lists
    // the keys in that order. Sorting or filtering the items there would make this choose the
    // wrong key.
    const SwitchKey key = allCases<SwitchKey>().at(static_cast<std::size_t>(index));
    // The scope is read from inputs_ at the moment of the choice, so the key goes to the scope
    // last presented, not to the one in force when the page was built.
    write(choosingSwitchKey(inputs_.config, inputs_.scope, key));
  });
  modifierRow_ = new SettingRow("Switcher modifier", {}, modifier_);
  inheritModifier_ = pushButton("Use inherited modifier");
  connect(inheritModifier_, &QPushButton::clicked, this,
          [this] { write(inheritingSwitchKey(inputs_.config, inputs_.scope)); });

  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  stack->addWidget(modifierRow_);
  inheritRow_ = new QWidget;
  auto* inheritRow = new QHBoxLayout(inheritRow_);
  // Only the left and bottom edges get an inset, since the gap above the button already comes from
  // the stack's spacing.
  inheritRow->setContentsMargins(kInheritInset, 0, 0, kInheritInset);
  inheritRow->addWidget(inheritModifier_);
  inheritRow->addStretch();
  stack->addWidget(inheritRow_);
  column->addWidget(cardSurface(content));
  return section;
}

// Neither switch here needs a member: optionToggle() registers both in toggles_, where present()
// and toggle() find them.
QWidget* SwitcherSettings::controlsSection() {
  auto* section = new QWidget;
  QVBoxLayout* column = sectionColumn(*section, "Controls");
  column->addWidget(cardSurface(new CardRows({
      new SettingRow(
          "Switch on release",
          "Turn off to keep browsing until you click a window or press Return.",
          optionToggle(
              "Switch on release", [](const SwitcherOptions& o) { return o.switchOnRelease; },
              [](SwitcherOptions& o, bool on) { o.switchOnRelease = on; })),
      new SettingRow("Window actions",
                     "Hover over a window to close, minimize, restore, or toggle full screen.",
                     optionToggle(
                         "Window actions", [](const SwitcherOptions& o) { return o.windowActions; },
                         [](SwitcherOptions& o, bool on) { o.windowActions = on; })),
  })));
  column->addWidget(note("Use the arrow keys to move, type to search, or press Escape to cancel.",
                         Fonts::caption()));
  return section;
}

// Ties a new toggle to one switcher option in both directions. The reader is wrapped to take the
// page inputs and kept in toggles_ for present(); the setter runs on a click. Turning on "Hidden
// apps", for example, copies the configuration, sets includeHidden to true in its options, stores
// those options whole and passes the result to write().
Toggle* SwitcherSettings::optionToggle(const QString& name,
                                       std::function<bool(const SwitcherOptions&)> read,
                                       std::function<void(SwitcherOptions&, bool)> set) {
  auto* toggle = new Toggle(name);
  toggles_.emplace_back(toggle, [read = std::move(read)](const SwitcherPageInputs& in) {
    return read(in.config.switcher());
  });
  connect(toggle, &QAbstractButton::clicked, this, [this, set = std::move(set)](bool on) {
    // Capturing by reference is enough for the inner function, because changingSwitcher() calls it
    // before returning.
    write(changingSwitcher(inputs_.config, [&](SwitcherOptions& options) { set(options, on); }));
  });
  return toggle;
}

// Searches in the order the toggles were made and returns the first with that accessible name, or
// null when none matches. Names must therefore stay unique on the page for a lookup to reach the
// intended toggle.
Toggle* SwitcherSettings::toggle(const QString& accessibleName) const {
  for (const auto& [toggle, read] : toggles_) {
    if (toggle->accessibleName() == accessibleName) return toggle;
  }
  return nullptr;
}

// Without a write action the change is dropped. inputs_ is not touched here either, so the next
// edit starts from the configuration last presented, not from the one just written.
void SwitcherSettings::write(Configuration config) const {
  if (actions_.write) actions_.write(std::move(config));
}

void SwitcherSettings::present(const SwitcherPageInputs& inputs) {
  // The inputs are kept because the handlers build their edits from them; a handler working on an
  // older copy would write back outdated values for the fields it does not change.
  inputs_ = inputs;
  const SwitcherOptions options = inputs.config.switcher();
  for (const auto& [toggle, read] : toggles_) toggle->setChecked(read(inputs));

  const SwitcherAppearanceButton button = switcherAppearanceButton(
      inputs.config, inputs.permissions, inputs.status);
  const bool opens = button.kind == SwitcherAppearanceButton::Kind::openSwitcher;
  openSwitcher_->setVisible(opens);
  // The button can be shown but disabled: with Accessibility granted and the engine not running,
  // opens is true and button.enabled is false.
  openSwitcher_->setEnabled(opens && button.enabled);
  setUpAccessibility_->setVisible(!opens);

  const std::vector<SwitcherStyleChoice> choices = switcherStyleChoices(inputs.config);
  // A click flips a checkable card by itself, so the marks of all the cards are set again from the
  // configuration. With the icons style stored, the three become false, true, false.
  for (std::size_t i = 0; i < choices.size(); ++i) styleCards_[i]->setChecked(choices[i].selected);

  // Hiding a card leaves its stored option unchanged, and the toggle inside it is still updated by
  // the loop above.
  const SwitcherAppearanceCards shown = switcherAppearanceCards(options);
  autoSizeCard_->setVisible(shown.autoSize);
  screenRecordingCard_->setVisible(shown.previewCards);
  rememberCard_->setVisible(shown.previewCards);
  const bool granted = inputs.permissions.screenRecording;
  screenRecordingRow_->detailLabel()->setText(qtText(screenRecordingDetail(granted)));
  allowed_->setVisible(granted);
  allowPreviews_->setVisible(!granted);

  // The cast treats the enum value as a row number, so the enumerators have to count from zero in
  // allCases order. The modifier picker below relies on the same rule.
  scope_->setCurrentIndex(static_cast<int>(options.scope));

  // The items are rebuilt on each call because their labels follow the input keycaps. Clearing
  // also loses the current row, so the selection has to be set after the items are added.
  modifier_->clear();
  for (const auto& [key, label] : switchKeyItems(inputs.inputKeycaps)) {
    modifier_->addItem(QString::fromStdString(label));
  }
  // The row comes from the configuration in effect for the scope, not from the base one, so a
  // scope with a key of its own shows that key.
  modifier_->setCurrentIndex(static_cast<int>(inputs.selected.switchKey));
  modifierRow_->detailLabel()->setText(
      QString::fromStdString(switchKeyDetail(inputs.selected.switchKey, inputs.inputKeycaps)));
  // The button's row goes with it, so the card keeps no empty space below the picker.
  inheritRow_->setVisible(showsInheritedSwitchKey(inputs.config, inputs.scope));
}

}  // namespace tarnwick
