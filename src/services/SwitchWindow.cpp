/*
 * Derives a window's badges from its entry and carries out the switcher's actions on the real
 * window. The entry is a snapshot, so an action first looks its owner up again and then reads the
 * window's present state through accessibility. Anything that cannot be read or set ends in false,
 * with nothing written.
 */
#include "services/SwitchWindow.h"

#include "platform/MainThreadHop.h"

namespace tarnwick {

std::vector<SwitchWindowState> SwitchWindow::states() const {
  std::vector<SwitchWindowState> states;
  if (minimized) states.push_back(SwitchWindowState::minimized());
  if (hidden) states.push_back(SwitchWindowState::hidden());
  if (fullScreen) states.push_back(SwitchWindowState::fullScreen());
  // Two or more Spaces share one badge, while a single one, say {3}, gives the badge for Space 3.
  // Off screen is the fallback when no Space is known, and is left out for minimized or hidden
  // windows, whose own badges already explain it.
  if (spaceNumbers.size() >= 2) {
    states.push_back(SwitchWindowState::multipleSpaces());
  } else if (spaceNumbers.size() == 1) {
    states.push_back(SwitchWindowState::space(spaceNumbers.front()));
  } else if (!minimized && !hidden && surface && !surface->onScreen) {
    states.push_back(SwitchWindowState::offScreen());
  }
  return states;
}

namespace {

// None means the state is unknown; the callers then give up, as they would have no value to
// invert.
std::optional<bool> readBool(Accessibility& accessibility, const AXElement& element,
                             const std::string& attribute) {
  const AXAttributeRead read = accessibility.copyAttributeValue(element, attribute);
  if (read.error != AXError::success || !read.value) return std::nullopt;
  return read.value->boolean();
}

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
      // Closing presses the window's own close button, so a window without one answers false. True
      // means the press succeeded, not that the window has gone.
      const AXAttributeRead read = accessibility.copyAttributeValue(element, "AXCloseButton");
      if (read.error != AXError::success || !read.value || !read.value->element()) return false;
      return accessibility.performAction(*read.value->element(), "AXPress") == AXError::success;
    }
  }
  return false;
}

}  // namespace

bool SwitchWindow::perform(SwitchWindowAction action, const WindowCatalog& catalog) const {
  auto run = [&]() -> bool {
    const auto now = catalog.workspace().runningApplication(app.pid);
    if (!now || now->terminated) return false;
    if (!element) return false;
    return act(action, *element, catalog.accessibility());
  };
  // On the main thread already, the action runs directly: waiting there for the main thread would
  // never end.
  if (catalog.isOwn(app.pid) && !catalog.scheduler().isMainThread()) {
    // A program that is quitting does nothing more to its own windows.
    return runOnMainAndWait(catalog.scheduler(), run).value_or(false);
  }
  return run();
}

}  // namespace tarnwick
