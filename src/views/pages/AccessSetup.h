#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "platform/runtime/Subscription.h"
#include "views/pages/AccessSetupModel.h"

class QLabel;

namespace tarnwick {

class AppModel;
class DisclosureGroup;
class LinkButton;
class PushButton;
class TintedText;

// Asks the system for a permission: the Accessibility prompt and its pane of the system settings,
// or Screen Recording (its prompt, else its pane), then reads the permissions again so that a
// grant given at once shows without waiting.
void allowAccess(AppModel& model, AccessStep step);
// Opens a file-browser window with the program's own bundle selected, so that the person can add
// it to the system's list.
void revealApplication(AppModel& model);

// The "Set up access" page: the two permissions one step at a time, each with what it gives, and
// the way back to the overview once done or put off.
class AccessSetup : public QWidget {
 public:
  explicit AccessSetup(AppModel& model, QWidget* parent = nullptr);

  std::optional<AccessStep> chosenStep() const { return chosen_; }
  std::optional<AccessStep> currentStep() const;
  PushButton* primaryButton() const { return primary_; }
  PushButton* laterButton() const { return later_; }
  DisclosureGroup* helpGroup() const { return help_; }
  QLabel* reopenLine() const { return reopen_; }
  // The card of a step, and its "Set up" link.
  QWidget* stepCard(AccessStep step) const;
  LinkButton* setUpLink(AccessStep step) const;
  TintedText* allowedLabel(AccessStep step) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class StepCard;
  void refresh();
  void primaryAction();

  AppModel& model_;
  std::optional<AccessStep> chosen_;
  std::optional<AccessStep> shownCurrent_;  // as last drawn: the step the primary button acts on
  std::array<StepCard*, 2> cards_{};
  DisclosureGroup* help_ = nullptr;
  PushButton* later_;
  PushButton* primary_;
  QLabel* reopen_;
  Subscription modelChanges_;
};

// The compact permissions card of the preferences page: each permission with "Allowed" or its
// allow button, and while one is missing a hint and a way to the program's bundle.
class PermissionChecklist : public QWidget {
 public:
  explicit PermissionChecklist(AppModel& model, QWidget* parent = nullptr);

  PushButton* allowButton(AccessStep step) const;
  QWidget* allowedBadge(AccessStep step) const;
  QLabel* detailLabel(AccessStep step) const;
  QLabel* hintLabel() const { return hint_; }
  LinkButton* showAppButton() const { return showApp_; }

 private:
  struct Entry {
    QLabel* detail = nullptr;
    PushButton* allow = nullptr;
    QWidget* allowed = nullptr;
  };
  void refresh();

  AppModel& model_;
  std::array<Entry, 2> entries_{};
  QLabel* hint_;
  LinkButton* showApp_;
  Subscription modelChanges_;
};

}  // namespace tarnwick
