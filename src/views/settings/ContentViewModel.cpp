#include "views/settings/ContentViewModel.h"

namespace tarnwick {

std::vector<SidebarGroup> sidebarGroups(Section page, bool needsSetup) {
  SidebarGroup workspace{"WORKSPACE",
                         {Section::overview, Section::mappings, Section::mouse, Section::switcher,
                          Section::snapping, Section::clipboard}};
  SidebarGroup system{"SYSTEM", {}};
  if (needsSetup || page == Section::access) system.rows.push_back(Section::access);
  system.rows.push_back(Section::preferences);
  return {workspace, system};
}

StatusDot statusDot(EngineStatus status) {
  return status == EngineStatus::running ? StatusDot::accent : StatusDot::orange;
}

Section routedPage(Section page, bool needsSetup) {
  if (needsSetup) return page == Section::preferences ? page : Section::access;
  return page == Section::access ? Section::overview : page;
}

}  // namespace tarnwick
