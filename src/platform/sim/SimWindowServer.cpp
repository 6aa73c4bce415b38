/*
 * Answers window-list and Spaces queries from the simulated scene, building property lists while
 * it holds the world's lock. The lookup methods first go through lookUp, which counts the request
 * and decides whether the function exists, then hand out an empty function or a callable. Except
 * for the connection one, those callables keep a pointer to this object, so they must not be
 * called after it is gone. Fronting a process is the one operation that changes the scene: it
 * checks under the lock, lets go of it and then works through changes_.
 */
#include "platform/sim/SimWindowServer.h"

#include <algorithm>
#include <set>

#include "platform/sim/SimSpaces.h"

namespace tarnwick {

namespace {

// These names are the keys of lookups_ and unavailable_, so setFunctionAvailable and lookups have
// to be given exactly this spelling.
constexpr const char* kMainConnectionID = "CGSMainConnectionID";
constexpr const char* kCopyManagedDisplaySpaces = "CGSCopyManagedDisplaySpaces";
constexpr const char* kCopySpacesForWindows = "CGSCopySpacesForWindows";
constexpr const char* kCopyWindowsWithOptionsAndTags = "CGSCopyWindowsWithOptionsAndTags";
constexpr const char* kGetProcessForPID = "GetProcessForPID";
constexpr const char* kSetFrontProcessWithOptions = "_SLPSSetFrontProcessWithOptions";
constexpr std::int32_t kProcNotFound = -600;
constexpr std::int32_t kParamErr = -50;
// Fills the upper half of a serial number with 1 and leaves the lower 32 bits to the pid: pid 123
// becomes 4294967296 + 123 = 4294967419.
constexpr std::uint64_t kSerialBase = std::uint64_t{1} << 32;

// The caller works out onScreen, as it depends on the displays as well as on the window and its
// application.
PlistValue describe(const SimApplication& app, const SimWindow& window, bool onScreen) {
  PlistValue::Dictionary description{
      {std::string(WindowKey::number), window.number},
      {std::string(WindowKey::ownerPID), app.pid},
      {std::string(WindowKey::bounds), dictionaryFromRect(window.frame)},
      {std::string(WindowKey::layer), window.layer},
      {std::string(WindowKey::alpha), window.alpha},
  };
  // An untitled window has no name entry at all, and below, one that is off screen has no
  // on-screen entry rather than a false one. Readers must take a missing key as the answer.
  if (!window.title.empty()) description.emplace_back(std::string(WindowKey::name), window.title);
  if (onScreen) description.emplace_back(std::string(WindowKey::isOnscreen), true);
  return description;
}

// Visits every window of the running applications in stacking order, front to back.
template <typename Visit>
void forEachWindow(const SimScene& scene, const SimLocked& locked, Visit visit) {
  for (const SimStackedWindow& stacked : scene.stackingOrder(locked))
    visit(*stacked.app, *stacked.window);
}

// The id goes under both keys as the same signed 64-bit number, so a reader can match Spaces by
// either.
PlistValue spaceDescription(const SimDisplay::Space& space) {
  const auto id = static_cast<std::int64_t>(space.id);
  return PlistValue::Dictionary{
      {"id64", id}, {"ManagedSpaceID", id}, {"type", space.fullScreen ? 4 : 0}};
}

}  // namespace

// With includingWindow set, that branch decides alone and onScreenOnly has no effect; without it,
// relativeToWindow is ignored. A number no window has gives an empty list, not nullopt.
std::optional<PlistValue> SimWindowServer::copyWindowInfo(std::uint32_t options,
                                                          std::uint32_t relativeToWindow) {
  const bool onScreenOnly = (options & WindowListOption::onScreenOnly) != 0;
  const auto locked = world_.lock();
  ++windowListRequests_;
  const auto& displays = scene_.displays(locked);
  PlistValue::Array list;
  forEachWindow(scene_, locked, [&](const SimApplication& app, const SimWindow& window) {
    if (options & WindowListOption::includingWindow) {
      // Only that window, wherever it is.
      if (window.number == relativeToWindow)
        list.push_back(describe(app, window, SimSpaces::isOnScreen(window, app, displays)));
      return;
    }
    // Computed even when it does not decide the listing, because describe reports it: a hidden
    // application's window is listed when onScreenOnly is off, whatever this says.
    const bool onScreen = SimSpaces::isOnScreen(window, app, displays);
    // Windows on Spaces no display shows are left out; minimized and hidden ones are listed.
    const bool listed = onScreenOnly ? onScreen
                                     : SimSpaces::isShown(window, displays) || window.minimized ||
                                           app.hidden;
    if (listed) list.push_back(describe(app, window, onScreen));
  });
  return list;
}

// The answer follows the order of the numbers asked for, not the stacking order. Unknown numbers
// are skipped and repeated ones described again, so asking for 7, 99, 7 with no window 99 gives
// two descriptions of window 7. Callers must match by number, not by position.
std::optional<PlistValue> SimWindowServer::createDescriptionFromArray(
    const std::vector<std::uint32_t>& windows) {
  const auto locked = world_.lock();
  const auto& displays = scene_.displays(locked);
  const std::vector<SimStackedWindow> stacked = scene_.stackingOrder(locked);
  PlistValue::Array list;
  for (std::uint32_t number : windows) {
    for (const auto& [app, window] : stacked) {
      if (window->number == number)
        list.push_back(describe(*app, *window, SimSpaces::isOnScreen(*window, *app, displays)));
    }
  }
  return list;
}

// The count goes up before availability is checked, so lookups of a missing function are counted
// too. A name that was never configured counts as available.
bool SimWindowServer::lookUp(const char* name) {
  const auto locked = world_.lock();
  ++lookups_[name];
  auto it = unavailable_.find(name);
  return it == unavailable_.end() || !it->second;
}

WindowServer::MainConnectionID SimWindowServer::lookupMainConnectionID() {
  if (!lookUp(kMainConnectionID)) return {};
  return [] { return kConnection; };
}

WindowServer::CopyManagedDisplaySpaces SimWindowServer::lookupCopyManagedDisplaySpaces() {
  if (!lookUp(kCopyManagedDisplaySpaces)) return {};
  // A connection other than kConnection gets nullopt, which callers can tell from an empty list.
  return [this](std::int32_t connection) -> std::optional<PlistValue> {
    if (connection != kConnection) return std::nullopt;
    const auto locked = world_.lock();
    PlistValue::Array list;
    for (const SimDisplay& display : scene_.displays(locked)) {
      const auto spaces = SimSpaces::spacesOf(display);
      const std::uint64_t shown = SimSpaces::shownSpace(display);
      PlistValue::Array described;
      // Stays empty when none of the display's Spaces has the shown id; the entry then has no
      // "Current Space" key.
      std::optional<PlistValue> current;
      for (const auto& space : spaces) {
        described.push_back(spaceDescription(space));
        if (space.id == shown) current = spaceDescription(space);
      }
      PlistValue::Dictionary entry{{"Display Identifier", std::to_string(display.id)},
                                   {"Spaces", std::move(described)}};
      if (current) entry.emplace_back("Current Space", std::move(*current));
      list.push_back(std::move(entry));
    }
    return list;
  };
}

WindowServer::CopySpacesForWindows SimWindowServer::lookupCopySpacesForWindows() {
  if (!lookUp(kCopySpacesForWindows)) return {};
  // The second argument is ignored: the answer covers the Spaces of the given windows whatever it
  // holds.
  return [this](std::int32_t connection, std::int32_t,
                const PlistValue& windows) -> std::optional<PlistValue> {
    if (connection != kConnection || !windows.array()) return std::nullopt;
    // Drops repeated numbers and sorts the rest, so the answer does not depend on the order of the
    // request. Elements that do not read as a 32-bit unsigned integer are skipped without failing
    // the call.
    std::set<std::uint32_t> asked;
    for (const PlistValue& number : *windows.array()) {
      if (const auto n = number.integer<std::uint32_t>()) asked.insert(*n);
    }
    const auto locked = world_.lock();
    const auto& displays = scene_.displays(locked);
    PlistValue::Array spaces;
    // Asked once per window by the list loader: found through the index of owners, since a walk
    // of every window for each of them made loading grow with the square of the windows.
    for (std::uint32_t number : asked) {
      for (const auto& [app, window] : windowsNumbered(locked, number)) {
        for (std::uint64_t id : SimSpaces::spacesOf(*window, displays)) {
          PlistValue value(static_cast<std::int64_t>(id));
          // A Space shared by several of the windows is reported once: window 5 on Space 1 and
          // window 8 on Spaces 1 and 3 give 1, 3.
          if (std::find(spaces.begin(), spaces.end(), value) == spaces.end())
            spaces.push_back(std::move(value));
        }
      }
    }
    return spaces;
  };
}

// The pointers lead into the scene and are good only while the caller's lock is held. A number can
// belong to several applications, so there may be more than one pair.
std::vector<std::pair<const SimApplication*, const SimWindow*>> SimWindowServer::windowsNumbered(
    const SimLocked& locked, std::uint32_t number) {
  std::vector<std::pair<const SimApplication*, const SimWindow*>> found;
  // Succeeds only if every indexed owner is still running and still has the window. One outdated
  // owner fails the whole attempt, and the caller then rebuilds the index instead of returning
  // part of the answer.
  const auto find = [&] {
    found.clear();
    const auto owners = owners_.find(number);
    if (owners == owners_.end()) return false;
    for (std::int32_t pid : owners->second) {
      const SimApplication* app = scene_.application(locked, pid);
      if (!app || app->terminated) return false;
      const std::size_t before = found.size();
      for (const SimWindow& window : app->windows) {
        if (window.number == number) found.emplace_back(app, &window);
      }
      // This owner added nothing, so the window has closed or moved since the index was made.
      if (found.size() == before) return false;
    }
    return true;
  };
  // The flag is cleared before the rebuild, not after it: a change reported meanwhile sets it
  // again and the next call indexes anew. Clearing it afterwards would lose that change.
  if (ownersStale_.exchange(false)) indexOwners(locked);
  if (find()) return found;
  // Not where the index says (a change it has not heard of yet), or no such window.
  indexOwners(locked);
  // A failure against a fresh index means that no running application has the number. The result
  // is then a new empty list, since found may hold leftovers of the failed attempt.
  if (find()) return found;
  return {};
}

void SimWindowServer::indexOwners(const SimLocked& locked) {
  owners_.clear();
  scene_.forEachApplication(locked, [&](const SimApplication& app) {
    if (app.terminated) return;
    for (const SimWindow& window : app.windows) {
      auto& owners = owners_[window.number];
      // An application with two windows of the same number is entered once. The search above
      // collects both of them from one entry, so a second entry would return them twice.
      if (std::find(owners.begin(), owners.end(), app.pid) == owners.end())
        owners.push_back(app.pid);
    }
  });
}

// The two option arguments and both tag pointers are ignored; the Spaces asked for are the one
// filter.
WindowServer::CopyWindowsWithOptionsAndTags SimWindowServer::lookupCopyWindowsWithOptionsAndTags() {
  if (!lookUp(kCopyWindowsWithOptionsAndTags)) return {};
  return [this](std::int32_t connection, std::int32_t, const PlistValue& spaces, std::int32_t,
                std::uint64_t*, std::uint64_t*) -> std::optional<PlistValue> {
    if (connection != kConnection || !spaces.array()) return std::nullopt;
    // An empty array, or one without readable ids, selects nothing and gives an empty list,
    // whereas a value that is not an array gives nullopt.
    std::set<std::uint64_t> asked;
    for (const PlistValue& id : *spaces.array()) {
      if (const auto n = id.integer<std::uint64_t>()) asked.insert(*n);
    }
    const auto locked = world_.lock();
    const auto& displays = scene_.displays(locked);
    PlistValue::Array windows;
    // The numbers come out front to back. A window on two of the requested Spaces is still listed
    // once, as it is tested once against the whole set.
    forEachWindow(scene_, locked, [&](const SimApplication&, const SimWindow& window) {
      const auto on = SimSpaces::spacesOf(window, displays);
      if (std::any_of(on.begin(), on.end(),
                      [&](std::uint64_t id) { return asked.count(id) != 0; })) {
        windows.emplace_back(window.number);
      }
    });
    return windows;
  };
}

WindowServer::GetProcessForPID SimWindowServer::lookupGetProcessForPID() {
  if (!lookUp(kGetProcessForPID)) return {};
  return [this](std::int32_t pid, std::uint64_t* psn) -> std::int32_t {
    // On either error *psn is left as it was, so callers must look at the result before using it.
    if (!psn) return kParamErr;
    const auto locked = world_.lock();
    const SimApplication* app = scene_.application(locked, pid);
    if (!app || app->terminated || pid < 0) return kProcNotFound;
    *psn = kSerialBase | static_cast<std::uint32_t>(pid);
    return 0;
  };
}

WindowServer::SetFrontProcessWithOptions SimWindowServer::lookupSetFrontProcessWithOptions() {
  if (!lookUp(kSetFrontProcessWithOptions)) return {};
  return [this](const std::uint64_t* psn, std::uint32_t window,
                std::uint32_t options) -> std::int32_t {
    // The upper half has to be exactly what GetProcessForPID put there. 4294967419 passes and
    // yields pid 123 below, while a bare 123 has an upper half of 0 and is refused.
    if (!psn || (*psn & ~std::uint64_t{0xFFFFFFFF}) != kSerialBase) return kProcNotFound;
    const auto pid = static_cast<std::int32_t>(*psn & 0xFFFFFFFF);
    {
      // The lock covers the checks and the record and is released before changes_ is called. The
      // application pointer is not used beyond this block.
      const auto locked = world_.lock();
      const SimApplication* app = scene_.application(locked, pid);
      if (!app || app->terminated) return kProcNotFound;
      const bool has = std::any_of(app->windows.begin(), app->windows.end(),
                                   [window](const SimWindow& w) { return w.number == window; });
      if (!has) return kParamErr;
      // Refused requests have returned by now, so the record holds accepted ones only.
      frontings_.push_back({pid, window, options});
    }
    changes_.showWindowSpace(pid, window);
    // That window comes forward with its application; the others stay where they are.
    changes_.raiseWindow(pid, window, SimMinimized::stays);
    // Has to follow the raise: frontWindow brings forward the application's frontmost window, and
    // until the raise that may be a different one.
    changes_.setFrontApplication(pid, SimActivation::frontWindow);
    return 0;
  };
}

std::vector<SimWindowServer::Fronting> SimWindowServer::frontings() const {
  const auto locked = world_.lock();
  return frontings_;
}

// Takes effect at the next lookup; functions handed out earlier keep working.
void SimWindowServer::setFunctionAvailable(const std::string& name, bool available) {
  const auto locked = world_.lock();
  unavailable_[name] = !available;
}

int SimWindowServer::lookups(const std::string& name) const {
  const auto locked = world_.lock();
  auto it = lookups_.find(name);
  return it == lookups_.end() ? 0 : it->second;
}

// Counts calls of copyWindowInfo; createDescriptionFromArray does not add to it.
int SimWindowServer::windowListRequests() const {
  const auto locked = world_.lock();
  return windowListRequests_;
}

}  // namespace tarnwick
