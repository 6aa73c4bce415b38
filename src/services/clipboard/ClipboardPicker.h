#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/runtime/Lifetime.h"
#include "services/clipboard/ClipSelection.h"
#include "services/clipboard/ClipboardHistory.h"
#include "services/clipboard/ClipboardPanel.h"

namespace tarnwick {

// The controller of the floating clipboard-history panel. Showing it remembers the application
// in front (the paste target) and centres the panel on the screen under the pointer; the keys
// search, select, pin and delete; a choice copies the entry back to the pasteboard and, to
// paste, posts Command+V to the remembered application. Main thread only.
class ClipboardPicker {
 public:
  static constexpr std::string_view accessibilityNotice =
      "Allow Accessibility to paste, or choose Copy from the item\u2019s menu.";
  static constexpr std::string_view lostFocusNotice =
      "The original app lost focus. Choose Copy from the item\u2019s menu.";

  // The panel is made by `makePanel` at the first showing.
  ClipboardPicker(ClipboardHistory& history, Platform platform, ClipboardPanelFactory makePanel);
  ~ClipboardPicker();
  ClipboardPicker(const ClipboardPicker&) = delete;
  ClipboardPicker& operator=(const ClipboardPicker&) = delete;

  // Toggles the panel: hides it when it is visible, shows it otherwise. `pasteOnSelection`
  // makes choosing an entry paste it (else copy it); `enableCapture`, when given, is offered
  // while capture is off.
  void show(bool pasteOnSelection, std::function<void()> enableCapture);
  // Hides the panel and ends the showing: an entry still loading is then never written.
  void dismiss();
  // The visible panel lost key status (a click elsewhere): it closes.
  void windowDidResignKey();

  bool isVisible() const { return panel_ && panel_->isVisible(); }
  // The selection of the current showing; none before the first.
  const std::shared_ptr<ClipSelection>& selection() const { return selection_; }

 private:
  bool key(const PickerKey& key);
  std::vector<const ClipboardEntry*> rows() const;
  void choose(const ClipboardEntry& entry, ClipboardChoice choice);
  void restored(ClipboardChoice choice, const std::optional<std::string>& failure);
  bool isActive(const RunningApplication& application);
  void postPaste(const RunningApplication& destination);
  void placePanel();

  ClipboardHistory& history_;
  Platform platform_;
  ClipboardPanelFactory makePanel_;
  std::unique_ptr<ClipboardPanel> panel_;
  std::shared_ptr<ClipSelection> selection_;
  std::optional<RunningApplication> destination_;
  bool pasteByDefault_ = false;
  // The identity of the current showing or choice; every showing, choice and dismissal
  // renews it, so that a slower earlier restore writes nothing.
  std::uint64_t session_ = 0;
  // Work handed to the panel, the view and the main queue checks it. Last.
  Lifetime lifetime_;
};

}  // namespace tarnwick
