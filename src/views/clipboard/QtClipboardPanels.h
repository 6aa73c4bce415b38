#pragma once

#include <memory>

#include "services/clipboard/ClipboardPanel.h"

namespace tarnwick {

class ClipboardHistory;
class ClipboardPickerPanel;
class ScreenMapping;

// Makes the clipboard picker's panel as a real window placed through `mapping`, which outlives
// it.
class QtClipboardPanels {
 public:
  explicit QtClipboardPanels(const ScreenMapping& mapping);
  ~QtClipboardPanels();
  QtClipboardPanels(const QtClipboardPanels&) = delete;
  QtClipboardPanels& operator=(const QtClipboardPanels&) = delete;

  // The prepared panel when there is one, else a new one.
  std::unique_ptr<ClipboardPanel> make();

  // Makes the panel and draws a showing of `history` in it once, off screen, so that the first
  // Win+V finds its window made and its fonts, symbols and styles loaded. The program asks for it
  // on the event loop's first turn; once a panel was made it does nothing.
  void prepare(ClipboardHistory& history);

 private:
  const ScreenMapping& mapping_;
  std::unique_ptr<ClipboardPickerPanel> prepared_;
  bool made_ = false;
};

}  // namespace tarnwick
