#pragma once

#include <functional>
#include <memory>

#include "services/clipboard/ClipboardPanel.h"
#include "services/switcher/SwitcherPanel.h"

namespace tarnwick {

// What the model shows on screen, made by the views: the clipboard picker's panel and the window
// switcher's panels. The application layer never draws, so the program hands these in; tests
// leave them as they are.
struct AppPresenters {
  // Makes the picker's panel at its first showing. By default a panel that draws nothing and
  // only keeps what it was given.
  ClipboardPanelFactory clipboardPanel = makeHeadlessClipboardPanel;
  // The switcher's panels; none: the switcher works but shows nothing.
  std::shared_ptr<SwitcherPanels> switcherPanels;

  static std::unique_ptr<ClipboardPanel> makeHeadlessClipboardPanel();
};

}  // namespace tarnwick
