#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Subscription.h"
#include "views/pages/MappingSettingsModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tarnwick {

class AppModel;
class DisclosureGroup;
class Divider;
class MappingRuleRow;
class MappingTableColumn;
class RuleEditor;
class Toggle;

// The "Key mappings" page: the rules in effect for the scope chosen at its top, searched,
// switched on and off and opened in the rule editor; the scope's mapping switch; and the
// modifier layout. Its own state is the search text and the rule being edited.
//
// No row moves under a pointer that rests on the table: a rule switched in a narrower scope
// becomes the scope's own, which the stored order lists first, and moved at once its row would
// leave the next click to another rule. The table keeps the order it shows until the pointer
// leaves it or the page is shown again, then takes the stored order.
class MappingSettings : public QWidget {
 public:
  struct Actions {
    std::function<void(Configuration)> write;
    // "Applies to all apps", or the application's name, with the keyboard kind.
    std::function<std::string(const KeyboardScope&)> caption;
    // A new rule's identifier.
    std::function<std::string()> newRuleID;
  };

  explicit MappingSettings(AppModel& model, QWidget* parent = nullptr);
  MappingSettings(Actions actions, QWidget* scopePicker, QWidget* parent = nullptr);
  ~MappingSettings() override;

  void present(const MappingPageInputs& inputs);

  // Opens the rule editor on a rule in effect, or on a new rule for "Add mapping".
  void openEditor(const Mapping& rule);
  void addMapping();

  Toggle* scopeToggle() const { return scopeToggle_; }
  QLabel* statusLine() const { return status_; }
  DisclosureGroup* modifierGroup() const { return modifiers_; }
  QComboBox* modifierPicker(std::size_t column) const { return columns_.at(column).picker; }
  QLabel* modifierName(std::size_t column) const { return columns_.at(column).name; }
  QPushButton* inheritModifiersButton() const { return inheritModifiers_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* addButton() const { return add_; }
  QLabel* emptyText() const { return empty_; }
  QLabel* inputHeading() const { return inputHeading_; }
  QLabel* outputHeading() const { return outputHeading_; }
  // The rows listed now, in order (the search hides the others).
  std::vector<MappingRuleRow*> visibleRows() const;
  MappingRuleRow* row(const std::string& id) const;
  RuleEditor* editor() const { return editor_; }
  // The rule table's card, which holds the order while the pointer is on it.
  QWidget* table() const { return table_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ModifierColumnView {
    QLabel* name = nullptr;
    QComboBox* picker = nullptr;
  };
  struct RowEntry {
    MappingRuleRow* view = nullptr;
    Divider* divider = nullptr;  // under the row
    MappingSearch search;
  };

  QWidget* modifierCard();
  QWidget* searchRow();
  QWidget* ruleTable();
  // `keepOrder`: the rows stay in the order shown, when they are the same rules.
  void showRows(const std::vector<MappingRow>& rows, bool keepOrder);
  // Puts the rows in the order of `rows`, the same rules as shown.
  void reorderRows(const std::vector<MappingRow>& rows);
  // The stored order, once the pointer no longer holds the order shown (`shownAgain`: the page
  // shows again, whatever the pointer rests on).
  void takeStoredOrder(bool shownAgain);
  // Sizes the table's columns for the rules in effect.
  void fitColumns();
  void applyFilter();
  void write(Configuration config) const;

  Actions actions_;
  MappingPageInputs inputs_;
  std::string filterKey_;
  Toggle* scopeToggle_ = nullptr;
  QLabel* status_ = nullptr;
  DisclosureGroup* modifiers_ = nullptr;
  std::array<ModifierColumnView, 4> columns_{};
  QWidget* inheritModifiersRow_ = nullptr;
  QPushButton* inheritModifiers_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* add_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* inputHeading_ = nullptr;
  QLabel* outputHeading_ = nullptr;
  std::array<MappingTableColumn*, 3> headingColumns_{};  // action, input, output
  QWidget* table_ = nullptr;
  QWidget* rowsBox_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  std::vector<RowEntry> rows_;
  RuleEditor* editor_ = nullptr;
  Subscription observation_;
};

}  // namespace tarnwick
