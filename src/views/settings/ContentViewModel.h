#pragma once

#include <string_view>
#include <vector>

#include "app/EngineStatus.h"
#include "models/configuration/Section.h"

namespace tarnwick {

// One group of the settings window's sidebar: its upper-case heading and its rows, top to bottom.
struct SidebarGroup {
  std::string_view heading;
  std::vector<Section> rows;
};

// The sidebar's groups. The access row is listed only while setup is needed or while it is the
// page shown, so that it never vanishes under the person's pointer.
std::vector<SidebarGroup> sidebarGroups(Section page, bool needsSetup);

// The colour of the engine's status dot: the accent only while it runs.
enum class StatusDot { accent, orange };
StatusDot statusDot(EngineStatus status);

// The page to show when the window's content appears: the permissions guide while setup is
// needed (a window opened on Preferences stays there), and never the guide once it is not.
Section routedPage(Section page, bool needsSetup);

}  // namespace tarnwick
