#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

#include "models/windows/SnapAction.h"
#include "platform/runtime/Subscription.h"
#include "views/pages/SnapShortcutEditor.h"

class QLabel;

namespace tarnwick {

class AppModel;
class ChordView;
class KeyboardScopePicker;
class PlainButton;
class PopUpPicker;
class Toggle;

// The window-snapping page: snapping on or off, the modifier of the default arrow shortcuts, and a
// row per snap action with its picture, its shortcut in the chosen scope, an edit button that
// opens the shortcut sheet and its own switch. Everything follows the scope of the picker at the
// top; nothing is disabled while snapping is off.
class WindowSettings : public QWidget {
 public:
  explicit WindowSettings(AppModel& model, QWidget* parent = nullptr);

  Toggle* snappingSwitch() const { return snapping_; }
  KeyboardScopePicker* scopePicker() const { return picker_; }
  QWidget* modifierCard() const { return modifierCard_; }
  PopUpPicker* snapKeyPicker() const { return snapKey_; }

  // One action's row.
  struct Row {
    QWidget* widget = nullptr;
    ChordView* chord = nullptr;
    QLabel* caption = nullptr;
    PlainButton* edit = nullptr;
    Toggle* enabled = nullptr;
  };
  const Row& row(SnapAction action) const { return rows_.at(static_cast<std::size_t>(action)); }
  // The open shortcut sheet; none while no action is being edited.
  SnapShortcutEditor* editor() const { return editor_; }

 private:
  QWidget* makeRow(SnapAction action);
  void refresh();
  void edit(SnapAction action);

  AppModel& model_;
  Toggle* snapping_;
  KeyboardScopePicker* picker_;
  QWidget* modifierCard_;
  PopUpPicker* snapKey_;
  std::array<Row, 4> rows_{};
  QPointer<SnapShortcutEditor> editor_;
  Subscription modelChanges_;
};

}  // namespace tarnwick
