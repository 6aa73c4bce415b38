/*
 * Hands out picker panels, the first of them already built and drawn if prepare ran before make.
 */
#include "views/clipboard/QtClipboardPanels.h"

#include "views/clipboard/ClipboardPickerPanel.h"

namespace tarnwick {

QtClipboardPanels::QtClipboardPanels(const ScreenMapping& mapping) : mapping_(mapping) {}

// Defaulted here because deleting the prepared panel needs its complete type, which the header
// only declares.
QtClipboardPanels::~QtClipboardPanels() = default;

std::unique_ptr<ClipboardPanel> QtClipboardPanels::make() {
  made_ = true;
  // The move leaves prepared_ null, so later calls build their own panel.
  if (prepared_) return std::move(prepared_);
  return std::make_unique<ClipboardPickerPanel>(mapping_);
}

void QtClipboardPanels::prepare(ClipboardHistory& history) {
  if (made_ || prepared_) return;
  prepared_ = std::make_unique<ClipboardPickerPanel>(mapping_);
  prepared_->prepare(history);
}

}  // namespace tarnwick
