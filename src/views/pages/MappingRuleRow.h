#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "views/kit/ElidedText.h"
#include "views/pages/MappingSettingsModel.h"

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

  // The table's columns, which its header shares. A chord's caps wrap at the line width: the
  // longest chord (four modifiers and the longest key name, on any keycaps) takes two lines. The
  // input column keeps a gutter after its chord, so that the input and output read apart.
  static constexpr int kChordLineWidth = 145;
  static constexpr int kInputColumnWidth = kChordLineWidth + 12;
  static constexpr int kOutputColumnWidth = kChordLineWidth;
  static constexpr int kControlsWidth = 56;  // the switch and the edit button
  static constexpr int kColumnSpacing = 8;

  MappingRuleRow(const MappingRow& row, Actions actions, QWidget* parent = nullptr);

  // Shows another state of the same rule.
  void present(const MappingRow& row);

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
  Actions actions_;
  RowButton* open_;
  ElidedText* title_;
  QLabel* caption_;
  QLabel* warning_;
  ChordView* input_;
  ChordView* output_;
  QWidget* inputColumn_;
  QWidget* outputColumn_;
  QWidget* desktop_;
  Toggle* toggle_;
  SymbolButton* edit_;
};

}  // namespace tarnwick
