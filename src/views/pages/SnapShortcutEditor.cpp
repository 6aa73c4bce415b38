/*
 * Lets the user change one snap action's shortcut in one scope through a dialog. The picker writes
 * shortcut_ and calls refresh, which checks it against the model's current configuration and
 * updates message, Save and reset button; a configuration change in the model leads to the same
 * refresh. Nothing reaches the model until save or resetToInherited sets a new configuration and
 * accepts the dialog.
 */
#include "views/pages/SnapShortcutEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "views/editors/KeyboardScopePicker.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/ElidedText.h"
#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/Text.h"
#include "views/pages/WindowSettingsModel.h"

namespace tarnwick {

namespace {

constexpr int kSnapShortcutEditorWidth = 460;
constexpr int kMargin = 24;
constexpr int kSnapShortcutEditorSpacing = 16;

}  // namespace

// shortcut_ is read from the configuration once, here. Later configuration changes recheck it but
// do not reload it, so the user's choice is not overwritten while the sheet is open.
SnapShortcutEditor::SnapShortcutEditor(AppModel& model, const KeyboardEdit<SnapAction>& edit,
                                       QWidget* parent)
    : QDialog(parent),
      model_(model),
      action_(edit.item),
      scope_(edit.scope),
      keycaps_(edit.keycaps),
      shortcut_(editorShortcut(model.config(), edit.scope, edit.item)),
      picker_(new ShortcutPicker(QStringLiteral("Shortcut"),
                                 {[this] { return shortcut_; },
                                  [this](const Shortcut& changed) {
                                    shortcut_ = changed;
                                    refresh();
                                  }},
                                 edit.keycaps)),
      issue_(wrappedLabel(QString(), Fonts::caption(), TextTone::secondary)),
      reset_(new PushButton(QString())),
      cancel_(new PushButton(QStringLiteral("Cancel"))),
      save_(new PushButton(QStringLiteral("Save shortcut"))) {
  const QString label = qtText(snapActionLabel(action_));
  setWindowTitle(label);
  setFixedWidth(kSnapShortcutEditorWidth);
  setAutoFillBackground(true);

  save_->setDefault(true);  // Return saves; Escape cancels, as the dialog's own cancel key
  connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
  connect(save_, &QAbstractButton::clicked, this, &SnapShortcutEditor::save);
  connect(reset_, &QAbstractButton::clicked, this, &SnapShortcutEditor::resetToInherited);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(reset_);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kSnapShortcutEditorSpacing);
  layout->addWidget(plainLabel(label, Fonts::system(17, QFont::Bold)));
  // The scope may name an application: cut to the sheet's width rather than widen it.
  layout->addWidget(new ElidedText(qtText(KeyboardScopePicker::caption(model_, scope_)),
                                   Fonts::system(13), TextTone::secondary));
  layout->addWidget(picker_);
  layout->addWidget(issue_);
  layout->addLayout(buttons);

  // Other kinds of model change are ignored, since refresh depends on the configuration and the
  // sheet's own fields.
  modelChanges_ = model_.observe([this](AppModel::Change change) {
    if (change == AppModel::Change::config) refresh();
  });
  refresh();
}

void SnapShortcutEditor::refresh() {
  const auto issue = snapShortcutIssue(model_.config(), scope_, action_, shortcut_, keycaps_);
  issue_->setText(issue ? qtText(*issue) : QString());
  issue_->setVisible(issue.has_value());
  save_->setEnabled(!issue);
  // The reset button follows the stored configuration, not the shortcut being chosen, so picking
  // other keys does not make it come or go.
  const SnapReset reset = snapReset(model_.config(), scope_, action_);
  reset_->setText(qtText(snapResetTitle(reset)));
  reset_->setAccessibleName(reset_->text());
  reset_->setVisible(reset != SnapReset::none);
  reset_->updateGeometry();
  // The message and the reset button may have appeared or gone, so the sheet is fitted to its
  // content again. The width is fixed, which leaves the height to change.
  adjustSize();
}

void SnapShortcutEditor::save() {
  // Checks once more against the configuration of this moment. An issue leaves the sheet open and
  // the model untouched, so an invalid shortcut is not stored even if this is reached while Save
  // looks enabled.
  if (snapShortcutIssue(model_.config(), scope_, action_, shortcut_, keycaps_)) return;
  model_.setConfig(savingSnapShortcut(model_.config(), scope_, action_, shortcut_));
  accept();
}

// The chosen shortcut_ is dropped without a check, so a reset works even while the picker holds a
// shortcut that could not be saved.
void SnapShortcutEditor::resetToInherited() {
  model_.setConfig(resettingSnap(model_.config(), scope_, action_));
  accept();
}

}  // namespace tarnwick
