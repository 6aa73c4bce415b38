#pragma once

#include <QDialog>

#include "models/configuration/KeyboardEdit.h"
#include "platform/runtime/Subscription.h"

class QLabel;

namespace tarnwick {

class AppModel;
class PushButton;
class ShortcutPicker;

// The sheet that edits one snap action's shortcut in a scope. It opens on the action's effective
// shortcut there and writes nothing until "Save shortcut" or the reset button; a shortcut that
// another control uses is named as the issue and cannot be saved.
class SnapShortcutEditor : public QDialog {
 public:
  SnapShortcutEditor(AppModel& model, const KeyboardEdit<SnapAction>& edit,
                     QWidget* parent = nullptr);

  const Shortcut& shortcut() const { return shortcut_; }
  ShortcutPicker* picker() const { return picker_; }
  QLabel* issueLabel() const { return issue_; }
  PushButton* resetButton() const { return reset_; }
  PushButton* cancelButton() const { return cancel_; }
  PushButton* saveButton() const { return save_; }

 private:
  void refresh();
  void save();
  void resetToInherited();

  AppModel& model_;
  SnapAction action_;
  KeyboardScope scope_;
  KeyboardKeycaps keycaps_;
  Shortcut shortcut_;
  ShortcutPicker* picker_;
  QLabel* issue_;
  PushButton* reset_;
  PushButton* cancel_;
  PushButton* save_;
  Subscription modelChanges_;
};

}  // namespace tarnwick
