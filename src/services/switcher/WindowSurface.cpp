/*
 * Turns the window server's descriptions into a list of surfaces, and picks from such a list the
 * one that fits a title and rectangle obtained elsewhere. A snapshot joins the general window list
 * with descriptions fetched for extra window numbers, then filters both through the same checks.
 * Matching goes by geometry first and uses the title to settle or veto the result, giving nothing
 * when the answer is ambiguous.
 */
#include "services/switcher/WindowSurface.h"

#include <cmath>

namespace tarnwick {

namespace {

std::optional<WindowSurface> surfaceOf(const PlistValue& description, int rank) {
  const PlistValue* layer = description.member(WindowKey::layer);
  // A missing or non-integer layer fails this test too, since an empty optional is unequal to 0.
  if (!layer || layer->integer<std::int64_t>() != 0) return std::nullopt;
  const PlistValue* owner = description.member(WindowKey::ownerPID);
  const PlistValue* number = description.member(WindowKey::number);
  const PlistValue* bounds = description.member(WindowKey::bounds);
  if (!owner || !number || !bounds || !bounds->dictionary()) return std::nullopt;
  const auto pid = owner->integer<std::int32_t>();
  const auto id = number->integer<std::uint32_t>();
  const auto rect = rectFromDictionary(*bounds);
  if (!pid || !id || !rect) return std::nullopt;

  WindowSurface surface{.id = *id, .pid = *pid, .rect = *rect, .rank = rank};
  // Title and on-screen state are optional: when unreadable, the surface is kept with the defaults
  // of its fields.
  if (const PlistValue* name = description.member(WindowKey::name); name && name->string()) {
    surface.title = *name->string();
  }
  if (const PlistValue* onScreen = description.member(WindowKey::isOnscreen);
      onScreen && onScreen->boolean()) {
    surface.onScreen = *onScreen->boolean();
  }
  return surface;
}

// The tolerance is inclusive: 100 matches 101 but not 101.5.
bool within(double a, double b) { return std::fabs(a - b) <= 1; }

}  // namespace

std::vector<WindowSurface> WindowSurface::snapshot(WindowServer& server, bool onScreenOnly,
                                                   const std::set<std::uint32_t>& extraIDs) {
  std::uint32_t options = WindowListOption::excludeDesktopElements;
  if (onScreenOnly) options |= WindowListOption::onScreenOnly;
  PlistValue::Array descriptions;
  // A failed query leaves the list empty, and the extra windows are still looked up.
  if (auto list = server.copyWindowInfo(options, 0)) {
    if (PlistValue::Array* all = list->array()) descriptions = std::move(*all);
  }

  // Only numbers not yet listed are requested: with 11 and 12 listed and extras 12 and 40, just 40
  // is fetched. A window present twice would give match() two equal candidates and make it fail.
  if (!extraIDs.empty()) {
    std::set<std::uint32_t> listed;
    for (const PlistValue& description : descriptions) {
      if (const PlistValue* number = description.member(WindowKey::number)) {
        if (const auto id = number->integer<std::uint32_t>()) listed.insert(*id);
      }
    }
    std::vector<std::uint32_t> missing;
    for (std::uint32_t id : extraIDs) {
      if (!listed.count(id)) missing.push_back(id);
    }
    if (!missing.empty()) {
      if (auto extra = server.createDescriptionFromArray(missing); extra && extra->array()) {
        // Extras go behind the listed windows, so they rank after them.
        for (const PlistValue& description : *extra->array()) descriptions.push_back(description);
      }
    }
  }

  std::vector<WindowSurface> surfaces;
  surfaces.reserve(descriptions.size());
  for (std::size_t position = 0; position < descriptions.size(); ++position) {
    // The rank is the position before filtering, so ranks ascend but may have gaps: if the second
    // of three descriptions is rejected, the ranks are 0 and 2.
    if (auto surface = surfaceOf(descriptions[position], static_cast<int>(position))) {
      surfaces.push_back(std::move(*surface));
    }
  }
  return surfaces;
}

std::optional<WindowSurface> WindowSurface::match(const std::vector<WindowSurface>& surfaces,
                                                  const std::string& title,
                                                  const std::optional<Rect>& rect) {
  // Without a rectangle there is no match, even if the title is unique.
  if (!rect) return std::nullopt;
  std::vector<const WindowSurface*> candidates;
  for (const WindowSurface& surface : surfaces) {
    if (within(surface.rect.minX(), rect->minX()) && within(surface.rect.minY(), rect->minY()) &&
        within(surface.rect.size.width, rect->size.width) &&
        within(surface.rect.size.height, rect->size.height)) {
      candidates.push_back(&surface);
    }
  }
  if (!title.empty()) {
    const WindowSurface* titled = nullptr;
    int count = 0;
    for (const WindowSurface* candidate : candidates) {
      if (candidate->title == title) {
        titled = candidate;
        ++count;
      }
    }
    // Two candidates sharing the title are ambiguous, and the fallback below refuses them as well
    // because it wants a single candidate.
    if (count == 1) return *titled;
  }
  // A lone candidate is accepted on geometry only if either title is empty; two differing
  // non-empty titles mean another window in the same place.
  if (candidates.size() == 1 && (candidates.front()->title.empty() || title.empty()))
    return *candidates.front();
  return std::nullopt;
}

}  // namespace tarnwick
