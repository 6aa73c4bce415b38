#pragma once

#include <QWidget>
#include <functional>

#include "services/clipboard/ClipboardPanel.h"
#include "views/kit/PanelShape.h"

class QKeyEvent;

namespace tarnwick {

class ClipboardHistory;
class ClipboardPickerView;
class ScreenMapping;

// The clipboard picker's panel as a real window: a frameless tool window titled "Clipboard
// history" that floats above others, placed through the screen mapping. Key presses reach the
// picker before the search field (unless an input method is composing); losing the active
// window status tells the picker.
class ClipboardPickerPanel final : public QWidget, public ClipboardPanel {
 public:
  // `surface` says how the window gets its rounded corners (tests choose one).
  explicit ClipboardPickerPanel(const ScreenMapping& mapping,
                                PanelSurface surface = currentPanelSurface());
  ~ClipboardPickerPanel() override;

  bool isVisible() const override { return QWidget::isVisible(); }
  void setContent(ClipboardPanelContent content) override;
  void removeContent() override;
  void setFrameOrigin(Point origin) override;
  void makeKeyAndOrderFront() override;
  void orderOut() override;
  void setHandlers(std::function<bool(const PickerKey&)> handleKey, std::function<void()> didResignKey) override;

  // Makes the window and draws a view of `history` once, off screen, without showing anything:
  // the first showing then finds the fonts, symbols and styles it draws with loaded.
  void prepare(ClipboardHistory& history);

  // The view of the current showing; none while hidden.
  ClipboardPickerView* view() const { return view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool keyPressed(QKeyEvent& event);

  const ScreenMapping& mapping_;
  ClipboardPickerView* view_ = nullptr;
  std::function<bool(const PickerKey&)> handleKey_;
  std::function<void()> didResignKey_;
  bool composing_ = false;
};

// The picker's key as the platform names it: its virtual key code, the modifiers as event flags
// (Alt is Option, the Meta or Super key is Command) and what it types.
PickerKey pickerKey(const QKeyEvent& event);

}  // namespace tarnwick
