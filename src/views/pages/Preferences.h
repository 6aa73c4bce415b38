#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "platform/runtime/Subscription.h"
#include "views/editors/ApplicationNamesModel.h"
#include "views/kit/ApplicationIcons.h"
#include "views/pages/PreferencesModel.h"

class QLabel;
class QVBoxLayout;

namespace tarnwick {

class AppModel;
class LinkButton;
class PermissionChecklist;
class PushButton;
class SettingRow;
class Toggle;

// The preferences page: the permissions with the way into the guide, the input engine (Input
// Monitoring when the tap cannot run, pausing, opening at login), the applications where key
// mappings never apply, and the privacy policy when the program carries one.
class Preferences : public QWidget {
 public:
  // `icons` gives the installed applications' icons; without one, or without an icon, a row
  // shows the generic window symbol.
  explicit Preferences(AppModel& model, ApplicationIcons icons = {}, QWidget* parent = nullptr);

  PushButton* setupGuideButton() const { return setupGuide_; }
  QLabel* permissionsHint() const { return hint_; }
  PermissionChecklist* checklist() const { return checklist_; }
  QWidget* inputMonitoringRow() const { return inputMonitoring_; }
  Toggle* pauseSwitch() const { return pause_; }
  SettingRow* loginRow() const { return loginRow_; }
  PushButton* loginItemsButton() const { return loginItems_; }
  Toggle* loginSwitch() const { return login_; }
  QLabel* loginErrorLabel() const { return loginError_; }
  PushButton* addAppButton() const { return addApp_; }
  QWidget* exceptionsCard() const { return exceptions_; }
  LinkButton* privacyLink() const { return privacy_; }

 private:
  QWidget* makeEngineCard();
  void refresh();
  void refreshExceptions();

  AppModel& model_;
  ApplicationIcons icons_;
  PlatformApplicationDirectory directory_;
  PushButton* setupGuide_;
  QLabel* hint_;
  PermissionChecklist* checklist_;
  QWidget* inputMonitoring_ = nullptr;
  Toggle* pause_ = nullptr;
  SettingRow* loginRow_ = nullptr;
  PushButton* loginItems_ = nullptr;
  Toggle* login_ = nullptr;
  QLabel* loginError_ = nullptr;
  PushButton* addApp_;
  QWidget* exceptions_;
  QVBoxLayout* exceptionsLayout_;
  QWidget* exceptionRows_ = nullptr;
  std::vector<ExceptionRowFace> shownExceptions_;
  LinkButton* privacy_ = nullptr;
  Subscription modelChanges_;
};

}  // namespace tarnwick
