// The card actions on a listed window, through accessibility; activation is in
// WindowActivation.cpp.

#include "services/switcher/SwitchWindowControl.h"

#include "platform/runtime/MainThreadHop.h"
#include "services/switcher/AccessibilityReads.h"

namespace tarnwick {

namespace {

// Answers true only when the final write or press succeeds. The two toggles read the current value
// and write its opposite, so an attribute that cannot be read is left alone.
bool act(SwitchWindowAction action, const AXElement& element, Accessibility& accessibility) {
  switch (action) {
    case SwitchWindowAction::minimizeOrRestore: {
      const auto minimized = readBool(accessibility, element, "AXMinimized");
      if (!minimized) return false;
      return accessibility.setAttributeValue(element, "AXMinimized", AXValue(!*minimized)) ==
             AXError::success;
    }
    case SwitchWindowAction::fullScreen: {
      bool settable = false;
      if (accessibility.isAttributeSettable(element, "AXFullScreen", settable) !=
              AXError::success ||
          !settable) {
        return false;
      }
      const auto fullScreen = readBool(accessibility, element, "AXFullScreen");
      if (!fullScreen) return false;
      return accessibility.setAttributeValue(element, "AXFullScreen", AXValue(!*fullScreen)) ==
             AXError::success;
    }
    case SwitchWindowAction::close: {
      const AXAttributeRead read = accessibility.copyAttributeValue(element, "AXCloseButton");
      if (read.error != AXError::success || !read.value || !read.value->element()) return false;
      // The answer covers the press alone, not whether the window has gone: an application may
      // still ask about unsaved changes.
      return accessibility.performAction(*read.value->element(), "AXPress") == AXError::success;
    }
  }
  return false;
}

}  // namespace

bool SwitchWindowControl::perform(const SwitchWindow& window, SwitchWindowAction action) const {
  const WindowCatalog& catalog = catalog_;
  const RunningApplication& app = window.app;
  // Captures by reference, which holds because perform waits for the result on either path.
  auto run = [&]() -> bool {
    // The list may be older than the click, so the owner is looked up again before its element is
    // used.
    const auto now = catalog.workspace().runningApplication(app.pid);
    if (!now || now->terminated) return false;
    if (!window.element) return false;
    return act(action, *window.element, catalog.accessibility());
  };
  // On the main thread already, the work runs directly; waiting there for the main thread would
  // never end.
  if (catalog.isOwn(app.pid) && !catalog.scheduler().isMainThread()) {
    // A program that is quitting does nothing more to its own windows.
    return runOnMainAndWait(catalog.scheduler(), run).value_or(false);
  }
  return run();
}

}  // namespace tarnwick
