#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "models/configuration/KeyboardScope.h"
#include "platform/runtime/Subscription.h"
#include "views/editors/ApplicationNamesModel.h"

class QLabel;
class QMenu;

namespace tarnwick {

class AppModel;
class PushButton;
class SegmentedControl;

// The chooser at the top of the scoped pages: which application ("Applies to") and which keyboard
// ("Edit mappings for") the page edits, with a line that says what automatic keyboard detection
// does. The choice lives in the model, so every scoped page shows the same one. Its three rows
// stand 22 points apart, as the page's own parts do.
class KeyboardScopePicker : public QWidget {
 public:
  explicit KeyboardScopePicker(AppModel& model, QWidget* parent = nullptr);

  // The display name of an application, and the one-line caption of a scope ("Applies to Notes ·
  // External keyboards"), as the system names applications now.
  static std::string name(AppModel& model, const std::string& bundle);
  static std::string caption(AppModel& model, const KeyboardScope& scope);
  // The keyboard and application whose settings the pages show now.
  static KeyboardScope current(const AppModel& model);

  PushButton* applicationMenu() const { return appMenu_; }
  SegmentedControl* keyboardControl() const { return keyboards_; }
  QLabel* detectionLine() const { return detection_; }
  // The bundle identifiers of the running regular applications, as last heard.
  const std::vector<std::string>& runningIDs() const { return runningIDs_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  void showAppMenuFace();
  void fillMenu();
  void readRunningApplications();

  AppModel& model_;
  PlatformApplicationDirectory directory_;
  std::vector<std::string> runningIDs_;
  PushButton* appMenu_;
  QMenu* menu_;
  SegmentedControl* keyboards_;
  QLabel* detection_;
  Subscription modelChanges_;
  Subscription launched_;
  Subscription terminated_;
};

}  // namespace tarnwick
