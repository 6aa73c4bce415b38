#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Subscription.h"
#include "views/pages/ClipboardSettingsModel.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarnwick {

class Alert;
class AppModel;
class ClipboardHistory;
class HistoryShortcutSheet;
class SettingRow;
class Toggle;

// The "Clipboard history" page: capture, the picker and its shortcut, paste on selection, the
// number of copies kept, the applications whose copies are ignored, and clearing the saved
// copies after a confirmation. Its only state is the open sheet or alert.
class ClipboardSettings : public QWidget {
 public:
  struct Actions {
    std::function<void(Configuration)> write;
    std::function<void()> openClipboard;
    std::function<std::optional<std::string>()> chooseApplication;
    std::function<void(bool includingPinned)> clearHistory;
  };

  // The page bound to the application model and its clipboard history.
  ClipboardSettings(AppModel& model, ClipboardHistory& history, QWidget* parent = nullptr);
  explicit ClipboardSettings(Actions actions, QWidget* parent = nullptr);
  ~ClipboardSettings() override;

  void present(const ClipboardPageInputs& inputs);

  // "Edit": opens the shortcut sheet on the custom shortcut or the detected keyboard's default.
  void editShortcut();
  // A clear menu item: asks before deleting.
  void confirmClear(bool includingPinned);

  Toggle* captureToggle() const { return capture_; }
  SettingRow* historyRow() const { return historyRow_; }
  SettingRow* shortcutRow() const { return shortcutRow_; }
  QWidget* shortcutDisplay() const { return shortcutDisplay_; }
  QPushButton* openHistoryButton() const { return openHistory_; }
  QPushButton* editShortcutButton() const { return editShortcut_; }
  Toggle* pasteToggle() const { return paste_; }
  QComboBox* limitPicker() const { return limit_; }
  QPushButton* addAppButton() const { return addApp_; }
  QWidget* ignoredAppsList() const { return ignoredList_; }
  SettingRow* savedRow() const { return savedRow_; }
  QPushButton* clearButton() const { return clear_; }
  QAction* clearUnpinnedAction() const { return clearUnpinned_; }
  QAction* clearEverythingAction() const { return clearAll_; }
  QLabel* pasteboardNotice() const { return denied_; }
  QLabel* errorNotice() const { return error_; }
  HistoryShortcutSheet* shortcutSheet() const { return sheet_; }
  Alert* clearAlert() const { return alert_; }

 private:
  QWidget* mainCard();
  QWidget* ignoredApps();
  QWidget* savedCard();
  void showShortcut(const ClipboardOptions& options, KeyboardKeycaps keycaps);
  void showIgnoredApps(const std::vector<std::string>& bundles);
  void write(Configuration config) const;

  Actions actions_;
  ClipboardPageInputs inputs_;
  Toggle* capture_ = nullptr;
  SettingRow* historyRow_ = nullptr;
  QPushButton* openHistory_ = nullptr;
  SettingRow* shortcutRow_ = nullptr;
  QWidget* shortcutDisplay_ = nullptr;
  QGridLayout* shortcutGrid_ = nullptr;
  std::optional<HistoryShortcutDisplay> shownShortcut_;
  QPushButton* editShortcut_ = nullptr;
  Toggle* paste_ = nullptr;
  QComboBox* limit_ = nullptr;
  QPushButton* addApp_ = nullptr;
  QWidget* ignoredList_ = nullptr;
  QVBoxLayout* ignoredRows_ = nullptr;
  std::vector<std::string> shownApps_;
  bool appsShown_ = false;
  SettingRow* savedRow_ = nullptr;
  QPushButton* clear_ = nullptr;
  QAction* clearUnpinned_ = nullptr;
  QAction* clearAll_ = nullptr;
  QLabel* denied_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* keysHint_ = nullptr;
  HistoryShortcutSheet* sheet_ = nullptr;
  Alert* alert_ = nullptr;
  Subscription observation_;
  Subscription historyObservation_;
};

}  // namespace tarnwick
