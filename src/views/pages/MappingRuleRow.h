#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "views/kit/ElidedText.h"
#include "views/pages/MappingSettingsModel.h"
#include "views/pages/MappingTableColumn.h"

class QLabel;

namespace tarnwick {

class ChordView;
class SymbolButton;
class Toggle;

// One rule of the key-mapping table: its name with where it comes from and a warning when its
// input is used by another feature, its input and output keys, its switch and an edit button.
// A click anywhere on the name and keys opens the rule too.
class MappingRuleRow : public QWidget {
 public:
  struct Actions {
    std::function<void(const Mapping&)> open;
    std::function<void(const Mapping&, bool enabled)> setEnabled;
  };

  // The table's spacing, which its header shares.
  static constexpr int kSidePadding = 14;
  static constexpr int kControlsWidth = 56;  // the switch and the edit button
  static constexpr int kColumnSpacing = 8;

  MappingRuleRow(const MappingRow& row, Actions actions, QWidget* parent = nullptr);

  // Shows another state of the same rule.
  void present(const MappingRow& row);
  // The table's columns, the same in its header and every row; the chords wrap at their width.
  void setColumns(const MappingColumns& columns);
  // How wide the input (on the widest keycaps) and the output are on one line.
  int inputWidth() const { return inputWidth_; }
  int outputWidth() const;

  const MappingRow& row() const { return row_; }
  QAbstractButton* openButton() const;
  Toggle* enabledToggle() const { return toggle_; }
  SymbolButton* editButton() const { return edit_; }
  ElidedText* titleLabel() const { return title_; }
  QLabel* captionLabel() const { return caption_; }
  QLabel* warningLabel() const { return warning_; }
  ChordView* inputChord() const { return input_; }
  ChordView* outputChord() const { return output_; }
  // The table's columns in this row: what the input and the output may fill.
  QWidget* inputColumn() const { return inputColumn_; }
  QWidget* outputColumn() const { return outputColumn_; }

 private:
  class RowButton;

  MappingRow row_;
  int inputWidth_ = 0;
  Actions actions_;
  RowButton* open_;
  ElidedText* title_;
  QLabel* caption_;
  QLabel* warning_;
  ChordView* input_;
  ChordView* output_;
  QWidget* desktop_;
  MappingTableColumn* titleColumn_ = nullptr;
  MappingTableColumn* inputColumn_ = nullptr;
  MappingTableColumn* outputColumn_ = nullptr;
  Toggle* toggle_;
  SymbolButton* edit_;
};

}  // namespace tarnwick
