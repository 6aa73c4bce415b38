/*
 * Builds a row of modifier buttons and a key menu that edit one shortcut held behind a binding. A
 * click reads the bound shortcut, passes it through a pure function of the model, writes the
 * result back and then calls refresh(), which sets the controls from the binding again. The
 * controls are therefore never the source of the value.
 */
#include "views/editors/ShortcutPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "views/editors/ModifierButton.h"
#include "views/editors/ShortcutPickerModel.h"
#include "views/kit/Fonts.h"
#include "views/kit/PopUpPicker.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

constexpr int kMenuWidth = 130;
constexpr int kCodeRole = Qt::UserRole;

// The key menu: each group under its heading, a separator between groups; only keys take a
// selection.
void fillKeyMenu(QComboBox& menu, KeyboardKeycaps keycaps) {
  // The menu owns the model, which is filled completely before it is attached.
  auto* model = new QStandardItemModel(&menu);
  QFont headingFont = Fonts::system(11, QFont::DemiBold);
  for (const KeyMenuSection& section : keyMenu(keycaps)) {
    if (model->rowCount() > 0) {
      auto* separator = new QStandardItem;
      separator->setFlags(Qt::NoItemFlags);
      // Qt's combo box delegate recognises a separator by this description, not by an empty title.
      separator->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
      model->appendRow(separator);
    }
    auto* heading = new QStandardItem(qtText(section.heading));
    heading->setFlags(Qt::NoItemFlags);
    heading->setFont(headingFont);
    model->appendRow(heading);
    for (const KeyMenuItem& item : section.items) {
      auto* key = new QStandardItem(QString::fromStdString(item.title));
      // Stored as an int because refresh() searches for an int under the same role. Headings and
      // separators carry no code, which is how choose() tells them from keys.
      key->setData(int{item.code}, kCodeRole);
      key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      model->appendRow(key);
    }
  }
  menu.setModel(model);
}

}  // namespace

ShortcutPicker::ShortcutPicker(const QString& title, Binding<Shortcut> shortcut,
                               KeyboardKeycaps keycaps, QWidget* parent)
    : QWidget(parent),
      shortcut_(std::move(shortcut)),
      keycaps_(keycaps),
      title_(plainLabel(title, Fonts::headline())),
      keyMenu_(new PopUpPicker(QStringLiteral("Key"), {}, kMenuWidth)) {
  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(0, 0, 0, 0);
  controls->setSpacing(5);
  const std::vector<ModifierToggle> toggles = modifierToggles(shortcut_.get(), keycaps_);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto* button = new ModifierButton;
    const Modifiers bit = toggles[i].bit;
    // clicked, unlike toggled, is not emitted by setChecked(), so refresh() can set the buttons
    // without writing the shortcut again. The bit is captured by value because the list of toggles
    // ends with the constructor.
    connect(button, &QAbstractButton::clicked, this, [this, bit] { toggle(bit); });
    buttons_[i] = button;
    controls->addWidget(button, 0, Qt::AlignVCenter);
  }
  auto secondary = [](Appearance appearance) { return Theme::secondaryText(appearance); };
  controls->addWidget(
      new SymbolView("plus", Fonts::caption2().pixelSize(), QFont::Normal, secondary), 0,
      Qt::AlignVCenter);
  fillKeyMenu(*keyMenu_, keycaps_);
  keyMenu_->setMaxVisibleItems(20);
  connect(keyMenu_, &QComboBox::activated, this, &ShortcutPicker::choose);
  controls->addWidget(keyMenu_, 0, Qt::AlignVCenter);
  controls->addStretch();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(title_);
  column->addLayout(controls);
  // Comes last, since it needs all the buttons and the filled menu.
  refresh();
}

void ShortcutPicker::refresh() {
  const Shortcut shortcut = shortcut_.get();
  const std::vector<ModifierToggle> toggles = modifierToggles(shortcut, keycaps_);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const QString label = QString::fromStdString(toggles[i].label);
    buttons_[i]->setText(label);
    buttons_[i]->setAccessibleName(label);
    buttons_[i]->setChecked(toggles[i].on);
  }
  // A key the menu does not list gives index -1, which leaves the menu without a selection; the
  // shortcut itself is untouched.
  keyMenu_->setCurrentIndex(keyMenu_->findData(int{shortcut.key}, kCodeRole));
}

void ShortcutPicker::toggle(Modifiers bit) {
  shortcut_.set(togglingModifier(shortcut_.get(), bit));
  // The checkable button has already flipped itself by now; this sets it to what the binding
  // actually holds, even if the write was not taken as given.
  refresh();
}

void ShortcutPicker::choose(int menuIndex) {
  const QVariant code = keyMenu_->itemData(menuIndex, kCodeRole);
  if (code.isValid())
    shortcut_.set(choosingKey(shortcut_.get(), static_cast<std::uint16_t>(code.toUInt())));
  // Runs for a row without a code too, putting the selection back on the bound key.
  refresh();
}

}  // namespace tarnwick
