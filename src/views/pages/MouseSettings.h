#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "models/configuration/Configuration.h"
#include "platform/runtime/Subscription.h"
#include "views/pages/MouseSettingsModel.h"
#include "views/pages/WheelTestPad.h"

class QComboBox;
class QLabel;
class QSlider;

namespace tarnwick {

class AppModel;
class CardRows;
class SegmentedControl;
class ShortcutPicker;
class Stepper;
class Toggle;

// What the mouse page shows, read from the application model.
struct MousePageInputs {
  Configuration config;
  std::optional<std::string> pointerStatus;
};

// The "Mouse" page: the mouse switch and three tabs, for the wheel (with the wheel test pad),
// the pointer curve and speed, and the extra buttons. Every control stays editable while the
// mouse options are off. The visible tab is the page's own and starts on Scrolling; leaving
// Scrolling discards the wheel test's readout.
class MouseSettings : public QWidget {
 public:
  struct Actions {
    std::function<void(Configuration)> write;
    WheelTestPad::Receive receiveScroll;
  };

  explicit MouseSettings(AppModel& model, QWidget* parent = nullptr);
  explicit MouseSettings(Actions actions, QWidget* parent = nullptr);

  void present(const MousePageInputs& inputs);

  MouseTab tab() const { return tab_; }
  void showTab(MouseTab tab);

  Toggle* enableToggle() const { return enable_; }
  SegmentedControl* tabControl() const { return tabs_; }
  QComboBox* verticalPicker() const { return vertical_; }
  QComboBox* horizontalPicker() const { return horizontal_; }
  Toggle* fixedStepsToggle() const { return fixedSteps_; }
  QWidget* linesRow() const { return linesRow_; }
  Stepper* linesStepper() const { return lines_; }
  Toggle* zoomToggle() const { return zoom_; }
  WheelTestPad* wheelTestPad() const { return pad_; }
  QComboBox* pointerPicker() const { return pointer_; }
  QWidget* speedRow() const { return speedRow_; }
  QSlider* speedSlider() const { return speed_; }
  QLabel* speedText() const { return speedText_; }
  QLabel* pointerStatusLabel() const { return statusText_; }
  QComboBox* buttonPicker(std::size_t index) const { return buttons_.at(index).picker; }
  ShortcutPicker* buttonShortcut(std::size_t index) const { return buttons_.at(index).shortcut; }
  QWidget* offHint() const { return offHint_; }

 private:
  // The three buttons' bindings.
  struct ButtonBlock {
    MouseButtonBinding MouseOptions::*binding = nullptr;
    QComboBox* picker = nullptr;
    ShortcutPicker* shortcut = nullptr;
    QWidget* shortcutRow = nullptr;
  };

  QWidget* wheelTab();
  QWidget* pointerTab();
  QWidget* buttonsTab();
  QWidget* buttonBlock(std::size_t index, const QString& title, const QString& detail,
                       MouseButtonBinding MouseOptions::*binding);
  QComboBox* directionPicker(const QString& title, WheelDirection MouseOptions::*field);
  Toggle* mouseToggle(const QString& name, bool MouseOptions::*field);
  template <class Change>
  void change(Change change) {
    write(changingMouse(inputs_.config, change));
  }
  void write(Configuration config) const;

  Actions actions_;
  MousePageInputs inputs_;
  MouseTab tab_ = MouseTab::wheel;
  Toggle* enable_ = nullptr;
  SegmentedControl* tabs_ = nullptr;
  std::array<QWidget*, 3> tabPages_{};
  QComboBox* vertical_ = nullptr;
  QComboBox* horizontal_ = nullptr;
  Toggle* fixedSteps_ = nullptr;
  CardRows* wheelRows_ = nullptr;
  QWidget* linesRow_ = nullptr;
  Stepper* lines_ = nullptr;
  Toggle* zoom_ = nullptr;
  WheelTestPad* pad_ = nullptr;
  QComboBox* pointer_ = nullptr;
  CardRows* pointerRows_ = nullptr;
  QWidget* speedRow_ = nullptr;
  QSlider* speed_ = nullptr;
  QLabel* speedText_ = nullptr;
  QWidget* status_ = nullptr;
  QWidget* statusSymbol_ = nullptr;
  QLabel* statusText_ = nullptr;
  std::array<ButtonBlock, 3> buttons_{};
  QWidget* offHint_ = nullptr;
  Subscription observation_;
};

}  // namespace tarnwick
