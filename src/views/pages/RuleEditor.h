#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "views/kit/ElidedText.h"
#include "views/pages/RuleEditorModel.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick {

class PushButton;
class SegmentedControl;
class ShortcutPicker;
class TextField;

// The sheet in which the key-mapping page adds, edits or removes one rule of one scope. It edits
// a working copy, checks it against the configuration as it stands on every change and shows the
// first problem; it writes only on Save or Remove, into the rules of the scope itself.
class RuleEditor : public QDialog {
 public:
  struct Actions {
    std::function<Configuration()> config;  // the configuration now
    std::function<void(Configuration)> write;
  };

  // `caption` names the scope ("Applies to all apps").
  RuleEditor(KeyboardEdit<Mapping> edit, const QString& caption, Actions actions,
             QWidget* parent = nullptr);

  // Shows the title, buttons and message again, after the configuration changed.
  void refresh();

  const KeyboardEdit<Mapping>& edit() const { return edit_; }
  const Mapping& draft() const { return draft_; }
  QLabel* titleLabel() const { return title_; }
  ElidedText* captionLabel() const { return caption_; }
  QLineEdit* nameField() const;
  ShortcutPicker* inputPicker() const { return input_; }
  SegmentedControl* outputKind() const { return outputKind_; }
  ShortcutPicker* outputPicker() const { return output_; }
  QLabel* showDesktopNote() const { return desktopNote_; }
  ElidedText* issueLabel() const { return issue_; }
  PushButton* removeButton() const { return remove_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void chooseOutputKind(int index);
  void save();
  void remove();

  KeyboardEdit<Mapping> edit_;
  Mapping draft_;
  Shortcut outputKeys_;
  Actions actions_;
  QLabel* title_;
  ElidedText* caption_;
  TextField* name_;
  ShortcutPicker* input_;
  SegmentedControl* outputKind_;
  ShortcutPicker* output_;
  QLabel* desktopNote_;
  ElidedText* issue_;
  PushButton* remove_;
  QPushButton* cancel_;
  QPushButton* save_;
};

}  // namespace tarnwick
