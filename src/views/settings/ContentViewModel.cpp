/*
 * Decides, without any state, which rows the sidebar lists, which page is shown in place of the
 * one asked for, and where the notice floats.
 */
#include "views/settings/ContentViewModel.h"

namespace tarnwick {

std::vector<SidebarGroup> sidebarGroups(Section page, bool needsSetup) {
  SidebarGroup workspace{"WORKSPACE",
                         {Section::overview, Section::mappings, Section::mouse, Section::switcher,
                          Section::snapping, Section::clipboard}};
  SidebarGroup system{"SYSTEM", {}};
  // The row also stays while its own page is shown, so that page keeps a row once setup is done.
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

NoticePlacement noticePlacement(const Rect& area, double columnLeft, double columnWidth,
                                double height, std::optional<Point> pointer) {
  // A pointer at the notice's very edge counts as under it: a hand does not click to the point.
  constexpr double kNear = 4;
  const auto at = [&](double y) { return Rect{{columnLeft, y}, {columnWidth, height}}; };
  const Rect foot = at(area.maxY() - kNoticeMargin - height);
  // Grown by kNear on each side, so the size gains twice that: a foot 300 by 50 at (100, 500)
  // becomes 308 by 58 at (96, 496). Without a pointer the foot is taken.
  const Rect near{{foot.minX() - kNear, foot.minY() - kNear},
                  {foot.size.width + 2 * kNear, foot.size.height + 2 * kNear}};
  if (pointer && near.contains(*pointer)) return {at(area.minY() + kNoticeMargin), true};
  return {foot, false};
}

}  // namespace tarnwick
