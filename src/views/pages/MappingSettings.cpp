/*
 * Builds the key mappings page and keeps it in step with the inputs its host passes to present().
 * User actions work out a changed configuration and hand it to write(), which calls the host's
 * callback and leaves inputs_ alone. Rows go through showRows(), which keeps the row widgets while
 * the rules are the same, rebuilds them otherwise, then fits the columns and applies the search.
 * While the pointer is over the table a change within the same scope keeps the order on screen;
 * takeStoredOrder() goes back to the stored order when the pointer leaves or the page is shown
 * again.
 */
#include "views/pages/MappingSettings.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "views/editors/PageParts.h"
#include "views/kit/CardSurface.h"
#include "views/kit/DisclosureGroup.h"
#include "views/kit/Divider.h"
#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/SmallLabel.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Toggle.h"
#include "views/pages/MappingRuleRow.h"
#include "views/pages/MappingTableColumn.h"
#include "views/pages/RuleEditor.h"

namespace tarnwick {

namespace {

// Holds a widget's layout while its children are shown and hidden, then lays it out with its
// ancestors' once, before anything is drawn, as Qt does when it shows one child. Qt lays out every
// ancestor again at each child it shows.
class LayoutPause {
 public:
  // The widget must have a layout and must outlive the pause.
  explicit LayoutPause(QWidget& widget) : widget_(widget) { widget_.layout()->setEnabled(false); }
  ~LayoutPause() {
    widget_.layout()->setEnabled(true);
    // Goes from the widget outwards, so that an ancestor is laid out after the levels inside it.
    // It stops at the first level that is hidden or has no layout, and after a window, so a
    // dialog's parent isn't touched.
    for (QWidget* level = &widget_; level && level->isVisible() && level->layout();
         level = level->isWindow() ? nullptr : level->parentWidget()) {
      level->layout()->activate();
    }
  }
  // A copy's destructor would switch the layout back on while the first pause still needs it off.
  LayoutPause(const LayoutPause&) = delete;
  LayoutPause& operator=(const LayoutPause&) = delete;

 private:
  QWidget& widget_;
};

constexpr int kCardPadding = 13;
constexpr int kModifierSpacing = 10;
constexpr int kModifierTopSpace = 8;
// Between a modifier's name and its picker. The table's columns use
// MappingRuleRow::kColumnSpacing, which has another value.
constexpr int kColumnSpacing = 5;
constexpr int kMappingSettingsSearchSpacing = 12;
constexpr int kSearchHeight = 29;
constexpr int kMappingSettingsSearchPadding = 9;
constexpr int kTablePadding = 14;
constexpr int kHeaderVerticalPadding = 12;
constexpr int kEmptyPadding = 24;

QLabel* columnHeading(const QString& text) {
  QLabel* label = plainLabel(text, Fonts::caption());
  smallLabel(*label);
  return label;
}

}  // namespace

// The helpers called here create the widgets that present() fills, so the call to present() comes
// last. The first fill uses the default inputs, until the host passes its own.
MappingSettings::MappingSettings(Actions actions, QWidget* scopePicker, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  QVBoxLayout* column = pageColumn(*this);
  scopeToggle_ = new Toggle("Key mappings for all apps");
  // The switch has already flipped when this runs. If switchingMappings() gives no configuration,
  // nothing is written, and presenting the current inputs again puts the switch back.
  connect(scopeToggle_, &QAbstractButton::clicked, this, [this](bool on) {
    if (std::optional<Configuration> changed = switchingMappings(inputs_.config, inputs_.scope,
                                                                 on)) {
      write(std::move(*changed));
    } else {
      present(inputs_);
    }
  });
  column->addWidget(pageHeader(
      "Key mappings", "Choose what each key or shortcut sends to your Mac.", scopeToggle_));
  if (scopePicker) column->addWidget(scopePicker);
  status_ = note({}, Fonts::caption());
  column->addWidget(status_);
  column->addWidget(modifierCard());
  column->addWidget(searchRow());
  column->addWidget(ruleTable());
  inputs_.selected = inputs_.config;
  present(inputs_);
}

MappingSettings::~MappingSettings() = default;

// Builds one name and picker for each entry of columns_, in the order of allCases<ModifierKey>().
// The names are left empty, as present() sets them.
QWidget* MappingSettings::modifierCard() {
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, kModifierTopSpace, 0, 0);
  stack->setSpacing(kModifierSpacing);
  stack->addWidget(
      note("Shortcuts use the resulting modifier. Selecting an assigned key swaps the two roles.",
           Fonts::caption()));

  QStringList roles;
  // The roles are listed in the order of allCases, so that an index in a picker is also an index
  // into allCases.
  for (ModifierKey role : allCases<ModifierKey>()) roles << qtText(rawValue(role));
  auto* row = new QHBoxLayout;
  row->setSpacing(kModifierSpacing);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const ModifierKey key = allCases<ModifierKey>()[i];
    auto* columnBox = new QVBoxLayout;
    columnBox->setSpacing(kColumnSpacing);
    columns_[i].name = plainLabel({}, Fonts::system(10, QFont::Bold));
    columns_[i].picker = popUpPicker({}, roles, 0);
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so present()
    // can set the pickers without writing a configuration.
    connect(columns_[i].picker, &QComboBox::activated, this, [this, key](int index) {
      // at() throws on an index outside the list instead of reading past it.
      const ModifierKey role = allCases<ModifierKey>().at(static_cast<std::size_t>(index));
      write(choosingModifierRole(inputs_.config, inputs_.selected, inputs_.scope, key, role));
    });
    columnBox->addWidget(columns_[i].name);
    columnBox->addWidget(columns_[i].picker, 0, Qt::AlignLeft);
    row->addLayout(columnBox, 1);
  }
  stack->addLayout(row);

  inheritModifiers_ = pushButton("Use inherited modifier keys");
  connect(inheritModifiers_, &QPushButton::clicked, this,
          [this] { write(inheritingModifierKeys(inputs_.config, inputs_.scope)); });
  // The button has a row widget of its own, so that hiding the row takes the button and its
  // spacing out of the card; the stretch keeps it from filling the width.
  inheritModifiersRow_ = new QWidget;
  auto* inheritRow = new QHBoxLayout(inheritModifiersRow_);
  inheritRow->setContentsMargins(0, 0, 0, 0);
  inheritRow->addWidget(inheritModifiers_);
  inheritRow->addStretch();
  stack->addWidget(inheritModifiersRow_);

  modifiers_ = new DisclosureGroup("Modifier keys", content);
  auto* padded = new QWidget;
  auto* padding = new QVBoxLayout(padded);
  padding->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  padding->addWidget(modifiers_);
  return cardSurface(padded);
}

// Makes the search field and the button that adds a rule. Typing changes filterKey_ and which rows
// are visible, while rows_ keeps its entries.
QWidget* MappingSettings::searchRow() {
  auto* field = new QWidget;
  field->setFixedHeight(kSearchHeight);
  auto* fieldRow = new QHBoxLayout(field);
  fieldRow->setContentsMargins(kMappingSettingsSearchPadding, 0, kMappingSettingsSearchPadding, 0);
  fieldRow->setSpacing(6);
  fieldRow->addWidget(
      new SymbolView("magnifyingglass", 13, QFont::Normal,
                     [](Appearance appearance) { return Theme::secondaryText(appearance); }));
  search_ = new QLineEdit;
  search_->setFrame(false);
  search_->setPlaceholderText("Search mappings");
  search_->setAccessibleName("Search mappings");
  search_->setFont(Fonts::body());
  // Lets the card behind the field show through.
  search_->setStyleSheet("QLineEdit { background: transparent; }");
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The text is turned into a search key once for each change, and applyFilter() then tests that
    // key against the search data stored with the rows.
    filterKey_ = mappingSearchKey(text.toStdString());
    applyFilter();
  });
  fieldRow->addWidget(search_, 1);

  auto* add = new PushButton("Add mapping", PushButton::Size::large);
  add->setSymbol("plus");
  add_ = add;
  connect(add_, &QPushButton::clicked, this, &MappingSettings::addMapping);

  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kMappingSettingsSearchSpacing);
  layout->addWidget(cardSurface(field), 1, Qt::AlignVCenter);
  layout->addWidget(add_, 0, Qt::AlignVCenter);
  return row;
}

// Makes the headings, the notice for an empty result and the box that showRows() fills.
QWidget* MappingSettings::ruleTable() {
  // Laid out as a row is, so that given the same room the columns fall in the same places.
  auto* headings = new QWidget;
  auto* headingsLayout = new QHBoxLayout(headings);
  headingsLayout->setContentsMargins(0, 0, 0, 0);
  headingsLayout->setSpacing(MappingRuleRow::kColumnSpacing);
  inputHeading_ = columnHeading("INPUT");
  outputHeading_ = columnHeading("OUTPUT");
  headingColumns_ = {new MappingTableColumn(columnHeading("ACTION")),
                     new MappingTableColumn(inputHeading_),
                     new MappingTableColumn(outputHeading_)};
  // The heading of the titles takes the stretch, as the title column does in a row.
  headingsLayout->addWidget(headingColumns_[0], 1);
  headingsLayout->addWidget(headingColumns_[1]);
  headingsLayout->addWidget(headingColumns_[2]);
  auto* controls = new QWidget;
  // An empty box that holds the room of a row's switch and edit button. Its height of 0 keeps it
  // from making the header taller.
  controls->setFixedSize(MappingRuleRow::kControlsWidth, 0);
  auto* header = new QWidget;
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(MappingRuleRow::kSidePadding, kHeaderVerticalPadding,
                                   MappingRuleRow::kSidePadding, kHeaderVerticalPadding);
  headerLayout->setSpacing(MappingRuleRow::kColumnSpacing);
  headerLayout->addWidget(headings, 1);
  headerLayout->addWidget(controls);

  empty_ = plainLabel("No matching mappings", Fonts::body(), TextTone::secondary);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setContentsMargins(kEmptyPadding, kEmptyPadding, kEmptyPadding, kEmptyPadding);

  // The list and the table draw nothing themselves: when the search changes their height, Qt draws
  // again only what that uncovers, not all they hold.
  rowsBox_ = new QWidget;
  rowsBox_->setAttribute(Qt::WA_StaticContents);
  rowsLayout_ = new QVBoxLayout(rowsBox_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(0);

  auto* table = new QWidget;
  table->setAttribute(Qt::WA_StaticContents);
  auto* stack = new QVBoxLayout(table);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(header);
  stack->addWidget(new Divider);
  stack->addWidget(empty_);
  stack->addWidget(rowsBox_);
  table_ = cardSurface(table);
  // The page needs to know when the pointer leaves the table, and that event goes to the table's
  // own widget, so eventFilter() watches it.
  table_->installEventFilter(this);
  return table_;
}

void MappingSettings::addMapping() {
  // Without a newRuleID callback the new rule starts with an empty identifier.
  openEditor(newRule(actions_.newRuleID ? actions_.newRuleID() : std::string()));
}

// One editor at a time: while editor_ is set, further requests are ignored. The rule, scope and
// keycaps are those at the time of opening, but the config callback reads inputs_ when it is
// called, so it returns the configuration last presented.
void MappingSettings::openEditor(const Mapping& rule) {
  if (editor_) return;
  const KeyboardEdit<Mapping> edit{rule, inputs_.scope, inputs_.inputKeycaps};
  const QString caption = actions_.caption ? QString::fromStdString(actions_.caption(inputs_.scope))
                                           : QString();
  editor_ = new RuleEditor(edit, caption,
                           {.config = [this] { return inputs_.config; },
                            .write = [this](Configuration config) { write(std::move(config)); }},
                           this);
  connect(editor_, &QDialog::finished, this, [this] {
    // The dialog is still emitting its signal here, so it is deleted later, from the event loop.
    // Clearing editor_ lets the next request open an editor.
    editor_->deleteLater();
    editor_ = nullptr;
  });
  // Returns at once instead of waiting for the dialog, which is why the cleanup sits in the
  // handler above.
  editor_->open();
}

// Hands the configuration on and leaves the page as it is; the page shows the change when
// present() is called with it. Without a callback the change is dropped.
void MappingSettings::write(Configuration config) const {
  if (actions_.write) actions_.write(std::move(config));
}

void MappingSettings::present(const MappingPageInputs& inputs) {
  // Compared before inputs_ is replaced, as afterwards the two scopes would be equal in every
  // case.
  const bool sameScope = inputs.scope == inputs_.scope;
  inputs_ = inputs;
  const MappingScopeSwitch scopeSwitch = mappingScopeSwitch(inputs.config, inputs.selected,
                                                            inputs.scope);
  scopeToggle_->setAccessibleName(qtText(scopeSwitch.label));
  // setChecked() doesn't emit clicked, so this can't start another write.
  scopeToggle_->setChecked(scopeSwitch.on);
  scopeToggle_->setEnabled(scopeSwitch.enabled);

  const std::optional<std::string_view> status = mappingStatusLine(inputs.config, inputs.scope);
  status_->setVisible(status.has_value());
  status_->setText(status ? qtText(*status) : QString());

  // Has to give an entry for each picker in columns_, in the same order, since both are read with
  // one index.
  const std::vector<ModifierColumn> columns = modifierColumns(inputs.selected, inputs.inputKeycaps);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const QString name = QString::fromStdString(columns[i].name);
    columns_[i].name->setText(name);
    columns_[i].picker->setAccessibleName(name);
    // Uses the role's numeric value as the index, which works as long as the enumerators count up
    // from 0 in the order of allCases.
    columns_[i].picker->setCurrentIndex(static_cast<int>(columns[i].role));
  }
  inheritModifiersRow_->setVisible(showsInheritedModifierKeys(inputs.config, inputs.scope));

  // Another scope is another list, shown as it is stored.
  showRows(mappingRows(inputs.config, inputs.selected, inputs.scope, inputs.inputKeycaps),
           sameScope && table_->underMouse());
  // Comes after inputs_ has been replaced, so an open editor that asks for the configuration gets
  // the new one.
  if (editor_) editor_->refresh();
}

// Showing the page counts as a fresh look at the list, so the stored order is taken even if the
// pointer already lies over the table.
void MappingSettings::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  takeStoredOrder(true);
}

bool MappingSettings::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: it goes on to the base class and is not swallowed.
  if (watched == table_ && event->type() == QEvent::Leave) takeStoredOrder(false);
  return QWidget::eventFilter(watched, event);
}

// Puts the rows in the stored order if they aren't in it yet. With shownAgain the position of the
// pointer doesn't matter; otherwise nothing moves while it is still over the table.
void MappingSettings::takeStoredOrder(bool shownAgain) {
  if (!shownAgain && table_->underMouse()) return;
  const std::vector<MappingRow> stored = mappingRows(inputs_.config, inputs_.selected,
                                                     inputs_.scope, inputs_.inputKeycaps);
  // With both ends given, std::equal also compares the lengths, so lists of different sizes count
  // as out of order and neither is read past its end.
  const bool inOrder = std::equal(stored.begin(), stored.end(), rows_.begin(), rows_.end(),
                                  [](const MappingRow& row, const RowEntry& entry) {
                                    return row.rule.id == entry.view->row().rule.id;
                                  });
  if (!inOrder) showRows(stored, false);
}

// Shows the stored rows, in the order on screen if keepOrder is set. With a, b, c on screen and c,
// a, b stored, keepOrder updates the rows where they are; without it the widgets are moved to c,
// a, b. If d has replaced c, the rows are built anew.
void MappingSettings::showRows(const std::vector<MappingRow>& stored, bool keepOrder) {
  std::vector<std::string> shown;
  shown.reserve(rows_.size());
  for (const RowEntry& entry : rows_) shown.push_back(entry.view->row().rule.id);
  const std::vector<MappingRow> rows = keepOrder ? inShownOrder(stored, shown) : stored;
  const auto inOrderOf = [](const std::vector<MappingRow>& listed,
                            const std::vector<std::string>& ids) {
    return std::equal(listed.begin(), listed.end(), ids.begin(), ids.end(),
                      [](const MappingRow& row, const std::string& id) { return row.rule.id == id; });
  };
  // Asks whether the same rules are listed, whatever their order: put in the shown order, the rows
  // must match the shown identifiers one for one.
  if (inOrderOf(inShownOrder(rows, shown), shown)) {
    // The same rules: each row shows its rule's new state, in the order asked.
    if (!inOrderOf(rows, shown)) reorderRows(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // rows and rows_ agree index by index here, thanks to the reordering above. A row whose
      // state is unchanged is skipped, so switching one rule updates one row.
      if (rows[i] == rows_[i].view->row()) continue;
      rows_[i].view->present(rows[i]);
      // The search data comes from the rule, so it has to be renewed along with the row.
      rows_[i].search = MappingSearch(rows[i].rule);
    }
  } else {
    // A row's own switch may be the click that changed the list: old rows leave at once and
    // are deleted once that click is over.
    for (RowEntry& entry : rows_) {
      entry.view->hide();
      entry.view->deleteLater();
      entry.divider->hide();
      entry.divider->deleteLater();
    }
    rows_.clear();
    // The handlers read inputs_ when a row is used, so a switch changes the current configuration
    // and not the one the row was built from.
    const MappingRuleRow::Actions rowActions{
        .open = [this](const Mapping& rule) { openEditor(rule); },
        .setEnabled =
            [this](const Mapping& rule, bool enabled) {
              write(switchingRule(inputs_.config, inputs_.scope, rule, enabled));
            }};
    rows_.reserve(rows.size());
    for (const MappingRow& row : rows) {
      auto* view = new MappingRuleRow(row, rowActions);
      auto* divider = new Divider(kTablePadding);
      rowsLayout_->addWidget(view);
      rowsLayout_->addWidget(divider);
      rows_.push_back({view, divider, MappingSearch(row.rule)});
    }
  }
  // The columns are fitted after a mere update too, as a changed chord can change the widest input
  // or output. The filter follows because a changed title may match differently and another row
  // may now be the last.
  fitColumns();
  applyFilter();
}

// Needs rows to hold the same identifiers as rows_, which showRows() has checked: the inner search
// has no end test. From a, b, c to c, a, b it finds the indices 2, 0 and 1.
void MappingSettings::reorderRows(const std::vector<MappingRow>& rows) {
  std::vector<RowEntry> reordered;
  reordered.reserve(rows_.size());
  // Marks entries already moved out. Should two rules share an identifier, the second one gets the
  // next widget and not the same one again.
  std::vector<bool> taken(rows_.size(), false);
  for (const MappingRow& row : rows) {
    std::size_t found = 0;
    while (taken[found] || rows_[found].view->row().rule.id != row.rule.id) ++found;
    taken[found] = true;
    reordered.push_back(std::move(rows_[found]));
  }
  rows_ = std::move(reordered);
  // The same widgets in another order: what has the focus keeps it.
  const LayoutPause pause(*rowsBox_);
  // Removing a widget from a layout neither deletes nor hides it, so the rows stay children of the
  // box while they are put back in the new order.
  for (const RowEntry& entry : rows_) {
    rowsLayout_->removeWidget(entry.view);
    rowsLayout_->removeWidget(entry.divider);
  }
  for (const RowEntry& entry : rows_) {
    rowsLayout_->addWidget(entry.view);
    rowsLayout_->addWidget(entry.divider);
  }
}

// Gives the headings and the rows the same columns, worked out from the widest input and the
// widest output. Inputs of 60, 90 and 75 make the input column's wish 90; without rows both wishes
// are 0.
void MappingSettings::fitColumns() {
  // Every rule in effect, found by the search or not, so the columns stay put while it narrows.
  int widestInput = 0;
  int widestOutput = 0;
  for (const RowEntry& entry : rows_) {
    widestInput = std::max(widestInput, entry.view->inputWidth());
    widestOutput = std::max(widestOutput, entry.view->outputWidth());
  }
  const MappingColumns columns = mappingColumns(widestInput, widestOutput);
  headingColumns_[0]->setWidths(columns.title);
  headingColumns_[1]->setWidths(columns.input);
  headingColumns_[2]->setWidths(columns.output);
  for (const RowEntry& entry : rows_) entry.view->setColumns(columns);
}

// Takes two passes, because whether a row is the last one listed isn't known until the rows after
// it have been tested. If rows 0 and 2 of four match, last is 2: row 0 keeps its divider and row 2
// loses it.
void MappingSettings::applyFilter() {
  std::vector<bool> found(rows_.size());
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    found[i] = rows_[i].search.matches(filterKey_);
    if (found[i]) last = i;
  }
  {
    // Shown one by one, each row the search brings back would lay out the whole page again.
    const LayoutPause pause(*rowsBox_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      rows_[i].view->setVisible(found[i]);
      // The last row listed has no divider under it.
      rows_[i].divider->setVisible(found[i] && i != last);
    }
  }
  // last stays empty when nothing matches, so either the notice or the list shows. This runs after
  // the pause has ended and the rows have been laid out.
  empty_->setVisible(!last);
  rowsBox_->setVisible(last.has_value());
}

// Tests isHidden() and not isVisible(): a row the search has kept counts even while the page
// itself isn't on screen.
std::vector<MappingRuleRow*> MappingSettings::visibleRows() const {
  std::vector<MappingRuleRow*> shown;
  for (const RowEntry& entry : rows_) {
    if (!entry.view->isHidden()) shown.push_back(entry.view);
  }
  return shown;
}

// Finds rows hidden by the search as well, and gives null for an unknown identifier. The pointer
// is good until showRows() rebuilds the list.
MappingRuleRow* MappingSettings::row(const std::string& id) const {
  for (const RowEntry& entry : rows_) {
    if (entry.view->row().rule.id == id) return entry.view;
  }
  return nullptr;
}

}  // namespace tarnwick
