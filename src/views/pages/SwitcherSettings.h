#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "platform/runtime/Subscription.h"
#include "views/pages/SwitcherSettingsModel.h"
#include "views/switcher/SwitcherBrowseKeys.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tarnwick {

class AppModel;
class CardRows;
class SettingRow;
class SwitcherStyleCard;
class Toggle;

// The "Window switcher" page: the switch, the presentation style and its preview options, which
// windows are listed, the switch modifier of the chosen scope and the switcher's controls. It
// keeps no state: every control shows the model and writes the whole configuration back.
class SwitcherSettings : public QWidget {
 public:
  // What the page asks of its host besides writing the configuration.
  struct Actions {
    std::function<void(Configuration)> write{};
    std::function<void()> openSwitcher{};
    std::function<void()> setUpAccessibility{};
    std::function<void()> allowPreviews{};
    // The page's keys while the switcher it opened browses (none: the page keeps its keys).
    BrowseKeyHandler browseKey{};
  };

  // The page bound to the application model, redrawn on every change it publishes.
  explicit SwitcherSettings(AppModel& model, QWidget* parent = nullptr);
  // The page on the host's actions, below the given scope picker; the host calls present().
  SwitcherSettings(Actions actions, QWidget* scopePicker, QWidget* parent = nullptr);

  void present(const SwitcherPageInputs& inputs);

  Toggle* switcherToggle() const { return switcherToggle_; }
  QPushButton* openSwitcherButton() const { return openSwitcher_; }
  QPushButton* setUpAccessibilityButton() const { return setUpAccessibility_; }
  QPushButton* allowPreviewsButton() const { return allowPreviews_; }
  SwitcherStyleCard* styleCard(std::size_t index) const { return styleCards_.at(index); }
  QWidget* autoSizeCard() const { return autoSizeCard_; }
  QWidget* screenRecordingCard() const { return screenRecordingCard_; }
  QWidget* rememberPreviewsCard() const { return rememberCard_; }
  SettingRow* screenRecordingRow() const { return screenRecordingRow_; }
  QComboBox* scopePicker() const { return scope_; }
  QComboBox* modifierPicker() const { return modifier_; }
  SettingRow* modifierRow() const { return modifierRow_; }
  QPushButton* inheritModifierButton() const { return inheritModifier_; }
  Toggle* toggle(const QString& accessibleName) const;

 private:
  void build(QWidget* scopePicker);
  QWidget* appearanceSection();
  QWidget* windowsSection();
  QWidget* shortcutSection(QWidget* scopePicker);
  QWidget* controlsSection();
  // A switch of the all-apps switcher options.
  Toggle* optionToggle(const QString& name, std::function<bool(const SwitcherOptions&)> read,
                       std::function<void(SwitcherOptions&, bool)> set);
  void write(Configuration config) const;

  Actions actions_;
  SwitcherPageInputs inputs_;
  Toggle* switcherToggle_ = nullptr;
  QPushButton* openSwitcher_ = nullptr;
  QPushButton* setUpAccessibility_ = nullptr;
  std::array<SwitcherStyleCard*, 3> styleCards_{};
  QWidget* autoSizeCard_ = nullptr;
  QWidget* screenRecordingCard_ = nullptr;
  QWidget* rememberCard_ = nullptr;
  SettingRow* screenRecordingRow_ = nullptr;
  QWidget* allowed_ = nullptr;
  QPushButton* allowPreviews_ = nullptr;
  QComboBox* scope_ = nullptr;
  SettingRow* modifierRow_ = nullptr;
  QComboBox* modifier_ = nullptr;
  QPushButton* inheritModifier_ = nullptr;
  QWidget* inheritRow_ = nullptr;
  std::vector<std::pair<Toggle*, std::function<bool(const SwitcherPageInputs&)>>> toggles_;
  Subscription observation_;
};

}  // namespace tarnwick
