#pragma once

#include <QDialog>
#include <functional>

#include "views/pages/ClipboardSettingsModel.h"

class QLabel;
class QPushButton;

namespace tarnwick {

class ShortcutPicker;

// The sheet that edits the shortcut opening the clipboard history on every keyboard. It checks
// the candidate against the configuration as it stands on every change, shows why it cannot be
// saved, and keeps Save disabled meanwhile. Save, "Use keyboard defaults" and Cancel close it.
class HistoryShortcutSheet : public QDialog {
 public:
  struct Actions {
    std::function<Configuration()> config;  // the configuration now
    std::function<void(const HistoryShortcutDraft&)> save;
    std::function<void()> useKeyboardDefaults;
  };

  HistoryShortcutSheet(HistoryShortcutDraft draft, Actions actions, QWidget* parent = nullptr);

  // Checks the candidate again, after the configuration changed.
  void refresh();

  const HistoryShortcutDraft& draft() const { return draft_; }
  ShortcutPicker* picker() const { return picker_; }
  QLabel* issueLabel() const { return issue_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* keyboardDefaultsButton() const { return defaults_; }

 private:
  HistoryShortcutDraft draft_;
  Actions actions_;
  ShortcutPicker* picker_;
  QLabel* issue_;
  QPushButton* defaults_;
  QPushButton* cancel_;
  QPushButton* save_;
};

}  // namespace tarnwick
