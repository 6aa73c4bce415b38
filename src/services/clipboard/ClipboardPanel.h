#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "models/clipboard/ClipboardEntry.h"
#include "platform/Geometry.h"
#include "services/clipboard/ClipSelection.h"

namespace tarnwick {

class ClipboardHistory;

// What the picker's panel shows for one showing: a new view of the history and the selection,
// with the actions that call back into the picker.
struct ClipboardPanelContent {
  ClipboardHistory& history;
  std::shared_ptr<ClipSelection> selection;
  std::function<void()> enableCapture;  // empty: no way to turn capture on is offered
  bool pasteByDefault = false;
  std::function<void(const ClipboardEntry&, ClipboardChoice)> choose;
  std::function<void()> close;
};

// A key pressed while the panel is the key window.
struct PickerKey {
  std::uint16_t keyCode = 0;
  std::uint64_t flags = 0;  // the event's modifier flags (EventFlag)
  // What the key types with no modifier but Shift applied.
  std::string charactersIgnoringModifiers;
};

// The floating, non-activating panel "Clipboard history", 490 x 390 points, that hosts the
// picker's view. Made once, at the first showing, and reused. Main thread only.
class ClipboardPanel {
 public:
  static constexpr Size contentSize{490, 390};

  virtual ~ClipboardPanel() = default;

  virtual bool isVisible() const = 0;
  // A new view of `content` takes the place of the one shown before.
  virtual void setContent(ClipboardPanelContent content) = 0;
  // Drops the view, and with it everything it holds of the showing.
  virtual void removeContent() = 0;
  // Moves the panel's bottom-left corner to `origin`, in the screen list's bottom-left
  // coordinates.
  virtual void setFrameOrigin(Point origin) = 0;
  virtual void makeKeyAndOrderFront() = 0;
  virtual void orderOut() = 0;

  // A key down goes to `handleKey` first (true: handled, the panel goes no further) unless an
  // input method is composing text; `didResignKey` hears when the panel stops being the key
  // window.
  virtual void setHandlers(std::function<bool(const PickerKey&)> handleKey,
                           std::function<void()> didResignKey) = 0;
};

using ClipboardPanelFactory = std::function<std::unique_ptr<ClipboardPanel>()>;

}  // namespace tarnwick
