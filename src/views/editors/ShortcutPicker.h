#pragma once

#include <QWidget>
#include <array>

#include "models/input/Shortcut.h"
#include "views/kit/Binding.h"

class QComboBox;
class QLabel;

namespace tarnwick {

class ModifierButton;

// The control that edits a shortcut by clicking: four toggles for the modifiers, a "+" and a menu
// of keys in four groups, under a title. Modifiers and keys are named in the legend of the given
// keycaps. Every click writes the whole updated shortcut through the binding; nothing is
// validated here (the host checks for clashes).
class ShortcutPicker : public QWidget {
 public:
  ShortcutPicker(const QString& title, Binding<Shortcut> shortcut, KeyboardKeycaps keycaps,
                 QWidget* parent = nullptr);

  // Shows the bound value again, after the host changed it.
  void refresh();

  QComboBox* keyMenu() const { return keyMenu_; }
  ModifierButton* modifierButton(std::size_t index) const { return buttons_.at(index); }

 private:
  void toggle(Modifiers bit);
  void choose(int menuIndex);

  Binding<Shortcut> shortcut_;
  KeyboardKeycaps keycaps_;
  QLabel* title_;
  std::array<ModifierButton*, 4> buttons_{};
  QComboBox* keyMenu_;
};

}  // namespace tarnwick
