// The input engine's calls into the window switcher, one function per call, so that the rest of
// the engine never reaches into the switcher itself.
//
// The window switcher is not part of the program yet. Until it is, no session is ever open and
// the calls that would open, drive or close one do nothing.

#include "services/InputEngine.h"

namespace tarnwick {

bool InputEngine::switcherHasUncommittedSession() const { return false; }

bool InputEngine::switcherSessionIsBrowse() const { return false; }

bool InputEngine::switcherSessionSwitchesOnRelease() const { return false; }

void InputEngine::switcherCycle(bool, bool) {}

void InputEngine::switcherNavigate(const SwitcherCommand&) {}

void InputEngine::switcherSchedulePresentation() {}

void InputEngine::switcherFinish() {}

void InputEngine::switcherCancelActivation() {}

void InputEngine::switcherDismiss() {}

void InputEngine::switcherClickOutside(Point) {}

void InputEngine::switcherSpaceChanged() {}

void InputEngine::switcherRememberPreviews(bool) {}

void InputEngine::switcherWatchFocus(std::optional<std::int32_t>) {}

void InputEngine::switcherTrackInventory(bool, std::optional<std::int32_t>) {}

}  // namespace tarnwick
