#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/EngineStatus.h"
#include "models/configuration/Section.h"
#include "platform/Geometry.h"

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

// Where a page's "could not be saved" notice floats in the page area (`area`): across the page's
// column (its left edge and width), kNoticeMargin above the area's foot; at its top instead while
// the pointer rests where the notice would come, so that the next click at the same place reaches
// what it reached before. `height`: the notice's, at the column's width.
inline constexpr double kNoticeMargin = 12;
struct NoticePlacement {
  Rect frame;
  bool atTop = false;
  friend bool operator==(const NoticePlacement&, const NoticePlacement&) = default;
};
NoticePlacement noticePlacement(const Rect& area, double columnLeft, double columnWidth,
                                double height, std::optional<Point> pointer);

}  // namespace tarnwick
