// The engines' services the pages call through the model.

#include "views/pages/PageServices.h"

#include "app/AppModel.h"
#include "services/input/InputEngine.h"
#include "services/switcher/WindowPreviews.h"

namespace tarnwick {

void openSwitcherInBrowseMode(AppModel& model) { model.engine().browseWindows(); }

// The engine's answer goes back unchanged; on false the switcher did not take the key, and it is
// still the caller's to handle.
bool browseSwitcherKey(AppModel& model, std::optional<std::uint16_t> key, std::uint64_t flags,
                       const std::string& text) {
  return model.engine().browseKey(key, flags, text);
}

std::optional<Event> receivedScroll(AppModel& model, const DeviceScroll& scroll,
                                    std::uint64_t flags) {
  return model.engine().ownWindowScroll(scroll, flags);
}

void allowScreenRecording(AppModel& model) {
  const Platform& platform = model.platform();
  WindowPreviews::requestAccess(platform.permissions, platform.workspace);
  // Has to follow the request: refreshed earlier, the model would hold only what was true before
  // the user was asked.
  model.refresh(true);
}

}  // namespace tarnwick
