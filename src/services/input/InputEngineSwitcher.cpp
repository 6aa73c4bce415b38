// The input engine's calls into the window switcher, one function per call, so that the rest of
// the engine reads as the decision it is and the switcher's side stays in one place.

#include "services/input/InputEngine.h"

namespace tarnwick {

bool InputEngine::switcherHasUncommittedSession() const {
  const SwitcherSession* session = switcher_.session();
  return session && !session->committed;
}

bool InputEngine::switcherSessionIsBrowse() const {
  const SwitcherSession* session = switcher_.session();
  return session && session->browse;
}

bool InputEngine::switcherSessionSwitchesOnRelease() const {
  const SwitcherSession* session = switcher_.session();
  return session && session->options.switchOnRelease;
}

void InputEngine::switcherCycle(bool reverse, bool browse) {
  // The switcher gets the base configuration; the trigger came from the keyboard's own.
  switcher_.cycle(reverse, config_, frontPIDNow(), browse);
}

void InputEngine::switcherNavigate(const SwitcherCommand& command) {
  if (SwitcherSession* session = switcher_.session()) session->navigate(command);
}

void InputEngine::switcherAct(const SwitcherCommand& command) {
  switch (command.kind()) {
    case SwitcherCommand::Kind::cancel: closeSwitcher(); break;
    case SwitcherCommand::Kind::commit: switcherFinish(); break;
    default:
      switcherNavigate(command);
      switcherSchedulePresentation();
      break;
  }
}

void InputEngine::switcherSchedulePresentation() { switcher_.schedulePresentation(); }

void InputEngine::switcherFinish() { switcher_.finish(); }

void InputEngine::switcherCancelActivation() { switcher_.cancelActivation(); }

void InputEngine::switcherDismiss() { switcher_.dismiss(); }

void InputEngine::switcherClickOutside(Point topLeft) {
  // The switcher's panels are placed in the system's bottom-left screen coordinates.
  const auto screens = platform_.screens.screens();
  const double top = screens.empty() ? 0 : screens.front().frame.maxY();
  switcher_.clickOutside({topLeft.x, top - topLeft.y});
}

void InputEngine::switcherSpaceChanged() { switcher_.spaceChanged(); }

void InputEngine::switcherRememberPreviews(bool remembers) {
  switcher_.previews().setRemembersWindows(remembers);
}

void InputEngine::switcherWatchFocus(std::optional<std::int32_t> pid) {
  switcher_.history().watch(pid);
}

void InputEngine::switcherTrackInventory(bool enabled, std::optional<std::int32_t> frontPID) {
  switcher_.inventory().track(enabled, frontPID);
}

}  // namespace tarnwick
