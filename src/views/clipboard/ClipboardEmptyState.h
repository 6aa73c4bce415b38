#pragma once

#include <QWidget>
#include <functional>

#include "views/clipboard/ClipboardPickerViewModel.h"

class QLabel;

namespace tarnwick {

class BorderedButton;
class SymbolView;

// What the picker shows in place of an empty list: a symbol, a title, a description and, when
// capture is off and may be turned on, the button that does it.
class ClipboardEmptyState final : public QWidget {
 public:
  explicit ClipboardEmptyState(std::function<void()> enable, QWidget* parent = nullptr);

  void present(const ClipboardPickerViewModel::EmptyState& state);

  QLabel& title() { return *title_; }
  QLabel& description() { return *description_; }
  BorderedButton& enableButton() { return *enable_; }

 private:
  SymbolView* symbol_;
  QLabel* title_;
  QLabel* description_;
  BorderedButton* enable_;
};

}  // namespace tarnwick
