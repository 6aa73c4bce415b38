// The engines' services the pages call through the model.

#include "views/pages/PageServices.h"

#include "app/AppModel.h"
#include "services/input/ChordSender.h"
#include "services/input/InputEngine.h"
#include "services/input/MouseInput.h"
#include "services/switcher/WindowPreviews.h"

namespace tarnwick {

void openSwitcherInBrowseMode(AppModel& model) { model.engine().browseWindows(); }

bool browseSwitcherKey(AppModel& model, std::optional<std::uint16_t> key, std::uint64_t flags,
                       const std::string& text) {
  return model.engine().browseKey(key, flags, text);
}

bool rewriteWheel(AppModel& model, Event& event, EventSystem& events, EventTapProxy& proxy) {
  // An application gets the engine's rewriting only while the engine's tap runs with the mouse
  // options on and not paused; otherwise the event as it came.
  InputEngine& engine = model.engine();
  const Configuration& config = engine.config();
  const MouseOptions mouse = config.mouse();
  if (!engine.isTapEnabled() || config.paused || !mouse.enabled) return true;
  return MouseInput::wheel(event, mouse, events, ChordSender(events, &proxy));
}

void allowScreenRecording(AppModel& model) {
  const Platform& platform = model.platform();
  WindowPreviews::requestAccess(platform.permissions, platform.workspace);
  model.refresh(true);
}

}  // namespace tarnwick
