/*
 * Builds the snapping page once, in the constructor, and from then on only pushes values into the
 * widgets it made. A click hands the model a changed copy of its configuration; a change the model
 * reports then requests refresh(), which sets the controls from the model again. A row's switch
 * and edit button read the picker's scope at the moment of the click, while the snapping switch
 * and the Windows key edit the configuration itself, whatever the scope.
 */
#include "views/pages/WindowSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "views/editors/KeyboardScopePicker.h"
#include "views/editors/PageParts.h"
#include "views/kit/CardSurface.h"
#include "views/kit/ChordView.h"
#include "views/kit/Divider.h"
#include "views/kit/Fonts.h"
#include "views/kit/PageTitle.h"
#include "views/kit/PlainButton.h"
#include "views/kit/PopUpPicker.h"
#include "views/kit/RefreshWhenShown.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Toggle.h"
#include "views/pages/SnapDiagram.h"
#include "views/pages/SnapShortcutEditor.h"
#include "views/pages/WindowSettingsModel.h"

namespace tarnwick {

namespace {

// The side margin also insets the dividers between the rows, so their ends line up with the rows'
// content.
constexpr int kRowMargin = 17;
constexpr int kRowVerticalMargin = 12;
constexpr int kRowSpacing = 15;
constexpr int kSnapKeyWidth = 160;

}  // namespace

WindowSettings::WindowSettings(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      snapping_(new Toggle(QString())),
      picker_(new KeyboardScopePicker(model)),
      modifierCard_(nullptr),
      snapKey_(nullptr) {
  snapping_->setAccessibleName(QStringLiteral("Window snapping"));
  // The signal comes from a click and not from setChecked(), so refresh() can set the switch
  // without writing the configuration back.
  connect(snapping_, &QAbstractButton::clicked, this, [this](bool on) {
    Configuration config = model_.config();
    config.snappingOn = on;
    model_.setConfig(std::move(config));
  });
  QWidget* header = pageHeader(
      QStringLiteral("Window snapping"),
      QStringLiteral("Choose shortcuts to arrange the focused window on its display."), snapping_);

  QStringList snapKeys;
  // The entries follow allCases, so an entry's index is also the key's index there. The handler
  // below turns the index back into a key that way, and refresh() counts on command being the
  // first of two.
  for (SnapKey key : allCases<SnapKey>()) snapKeys << qtText(rawValue(key));
  snapKey_ = new PopUpPicker(QStringLiteral("Windows key"), snapKeys, kSnapKeyWidth);
  connect(snapKey_, &QComboBox::activated, this, [this](int index) {
    Configuration config = model_.config();
    config.snapKey = allCases<SnapKey>().at(static_cast<std::size_t>(index));
    model_.setConfig(std::move(config));
  });
  modifierCard_ = cardSurface(new SettingRow(
      QStringLiteral("Windows key"),
      QStringLiteral(
          "Default modifier for arrow shortcuts. Edit an action below to choose another shortcut."),
      snapKey_));

  auto* actions = new QWidget;
  auto* actionsLayout = new QVBoxLayout(actions);
  actionsLayout->setContentsMargins(0, 0, 0, 0);
  actionsLayout->setSpacing(0);
  // The divider test relies on restore being last in kSnapActions: four rows get three dividers,
  // none after the last.
  for (SnapAction action : kSnapActions) {
    actionsLayout->addWidget(makeRow(action));
    if (action != SnapAction::restore)
      actionsLayout->addWidget(new Divider(kRowMargin, kRowMargin));
  }

  auto* footnote = wrappedLabel(
      QStringLiteral("Maximize fills the desktop, including from a full-screen Space. Restore "
                     "returns a window to its previous size and position or minimizes an "
                     "unsnapped window."),
      Fonts::caption(), TextTone::secondary);

  QVBoxLayout* page = pageColumn(*this);
  page->addWidget(header);
  page->addWidget(picker_);
  page->addWidget(modifierCard_);
  page->addWidget(cardSurface(actions));
  page->addWidget(footnote);

  // While the page is shown; a page put away catches up when it shows again.
  auto* whenShown = new RefreshWhenShown(*this, [this] { refresh(); });
  modelChanges_ = model_.observe([whenShown](AppModel::Change change) {
    switch (change) {
      case AppModel::Change::config:
      case AppModel::Change::keyboardAppID:
      case AppModel::Change::keyboardTarget:
      case AppModel::Change::detectedKeyboard: whenShown->request(); break;
      default: break;
    }
  });
  whenShown->request();
}

// Fills the action's slot in rows_, which refresh() later updates by the same index. The action's
// numeric value is that index, so it has to lie in 0 to 3; at() throws beyond that. The shortcut,
// caption and switch state are placeholders until the first refresh.
QWidget* WindowSettings::makeRow(SnapAction action) {
  Row& row = rows_.at(static_cast<std::size_t>(action));
  const QString label = qtText(snapActionLabel(action));
  row.widget = new QWidget;
  row.chord = new ChordView(Shortcut{}, KeyboardKeycaps::shared);
  row.caption = plainLabel(QString(), Fonts::caption2(), TextTone::secondary);

  row.edit = new PlainButton;
  auto* pencil = new QHBoxLayout;
  pencil->setContentsMargins(4, 4, 4, 4);
  pencil->addWidget(new SymbolView("pencil", 13, QFont::Normal,
                                   [](Appearance a) { return Theme::secondaryText(a); }));
  row.edit->setContent(pencil);
  row.edit->setAccessibleName("Edit " + label + " shortcut");
  connect(row.edit, &QAbstractButton::clicked, this, [this, action] { edit(action); });

  row.enabled = new Toggle(QString(), Toggle::Size::small);
  row.enabled->setAccessibleName(label);
  connect(row.enabled, &QAbstractButton::clicked, this, [this, action](bool on) {
    model_.setConfig(
        switchingSnapAction(model_.config(), KeyboardScopePicker::current(model_), action, on));
  });

  auto* shortcutLine = new QHBoxLayout;
  shortcutLine->setContentsMargins(0, 0, 0, 0);
  shortcutLine->addWidget(row.chord);
  shortcutLine->addWidget(row.caption);
  shortcutLine->addStretch();

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(5);
  texts->addWidget(plainLabel(label, Fonts::headline()));
  texts->addLayout(shortcutLine);

  auto* layout = new QHBoxLayout(row.widget);
  layout->setContentsMargins(kRowMargin, kRowVerticalMargin, kRowMargin, kRowVerticalMargin);
  layout->setSpacing(kRowSpacing);
  layout->addWidget(new SnapDiagram(action), 0, Qt::AlignVCenter);
  layout->addLayout(texts, 1);
  layout->addWidget(row.edit, 0, Qt::AlignVCenter);
  layout->addWidget(row.enabled, 0, Qt::AlignVCenter);
  return row.widget;
}

// Works from two configurations: config gives the page-wide settings and tells whether the scope
// has an entry of its own, while selected gives the shortcut and on state that result for the
// picked scope.
void WindowSettings::refresh() {
  const Configuration& config = model_.config();
  const KeyboardScope scope = KeyboardScopePicker::current(model_);
  const Configuration selected = model_.selectedKeyboard();
  const KeyboardKeycaps keycaps = model_.inputKeycaps();
  snapping_->setChecked(config.snappingOn);
  // The picker on this card writes config.snapKey and no profile, so a scoped view hides it.
  modifierCard_->setVisible(!isScoped(scope));
  snapKey_->setCurrentIndex(config.snapKey == SnapKey::command ? 0 : 1);
  for (SnapAction action : kSnapActions) {
    Row& row = rows_.at(static_cast<std::size_t>(action));
    row.chord->setShortcut(selected.effectiveSnapShortcut(action), keycaps);
    // No caption means the all scope; the label is then hidden, not just emptied, so it takes no
    // room beside the chord.
    const std::optional<std::string> caption = snapRowCaption(config, scope, action);
    row.caption->setText(caption ? QString::fromStdString(*caption) : QString());
    row.caption->setVisible(caption.has_value());
    row.enabled->setChecked(snapActionOn(selected, action));
  }
}

// Opens one sheet at a time. Closing it deletes it, which turns the QPointer null and lets the
// next click open another; without WA_DeleteOnClose a closed sheet would still be held here and
// block later edits. The scope and keycaps are read once, on opening.
void WindowSettings::edit(SnapAction action) {
  if (editor_) return;
  const KeyboardEdit<SnapAction> edit{action, KeyboardScopePicker::current(model_),
                                      model_.inputKeycaps()};
  editor_ = new SnapShortcutEditor(model_, edit, this);
  editor_->setAttribute(Qt::WA_DeleteOnClose);
  editor_->setWindowModality(Qt::WindowModal);
  editor_->open();
}

}  // namespace tarnwick
