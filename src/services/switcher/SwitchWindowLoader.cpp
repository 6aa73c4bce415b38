// Loading the switcher's window list: every application's accessibility windows, completed with
// its Window menu, the window server's surfaces and the Spaces, ordered by focus and history.

#include "services/switcher/SwitchWindowLoader.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "platform/runtime/MainThreadHop.h"
#include "services/switcher/AccessibilityReads.h"
#include "services/switcher/WindowSpaces.h"

namespace tarnwick {

namespace {

// Stands for no place in the history and for no place in the stacking order; as the largest int it
// sorts after every real rank.
constexpr int kUnranked = std::numeric_limits<int>::max();
// Windows on other Spaces smaller than this are panels and the like, not worth switching to.
constexpr double kSurfaceOnlyMinWidth = 200;
constexpr double kSurfaceOnlyMinHeight = 160;

// An empty check counts as not cancelled, so callers may leave it out.
bool isCancelled(const CancelCheck& cancelled) { return cancelled && cancelled(); }

// "AXWindows" as elements; empty unless it reads as a list of nothing but elements.
std::vector<AXElement> windowElements(Accessibility& accessibility, const AXElement& app) {
  const AXAttributeRead read = accessibility.copyAttributeValue(app, "AXWindows");
  if (read.error != AXError::success || !read.value || !read.value->array()) return {};
  std::vector<AXElement> elements;
  elements.reserve(read.value->array()->size());
  for (const AXValue& value : *read.value->array()) {
    if (!value.element()) return {};
    elements.push_back(*value.element());
  }
  return elements;
}

// One application's windows as accessibility, its Window menu and the window server see them.
class ApplicationScan {
 public:
  // Keeps references to its arguments, so a scan must not outlive them; load runs each one as a
  // temporary.
  ApplicationScan(const WindowCatalog& catalog, const RunningApplication& app,
                  std::optional<std::int32_t> frontPID,
                  const std::vector<const WindowFocusRecord*>& recent,
                  const std::vector<WindowSurface>& surfaces, const CancelCheck& cancelled)
      : catalog_(catalog),
        accessibility_(catalog.accessibility()),
        app_(app),
        frontPID_(frontPID),
        recent_(recent),
        surfaces_(surfaces),
        cancelled_(cancelled) {}

  // Collects candidate elements, keeps those that pass scanWindow, then hands them with the menu
  // entries and surfaces to supplement. Cancelling during the element loop gives an empty list,
  // not a partial one.
  std::vector<SwitchWindow> run() {
    const std::int32_t pid = app_.pid;
    // Read afresh, because the application may have been hidden or shown since the list of
    // applications was taken; the older value serves only when the lookup finds nothing.
    const auto now = catalog_.workspace().runningApplication(pid);
    const bool hidden = now ? now->hidden : app_.hidden;
    const AXElement app = catalog_.applicationElement(pid);
    const auto focusedWindow = catalog_.access().element(app, "AXFocusedWindow");

    std::vector<AXElement> candidates = windowElements(accessibility_, app);
    // The focused and main windows and the remembered ones are listed even where "AXWindows"
    // leaves them out.
    auto addExtra = [&candidates](const std::optional<AXElement>& extra) {
      // Compared by element, since the focused window is usually in "AXWindows" too and would
      // otherwise be listed twice.
      if (extra && std::find(candidates.begin(), candidates.end(), *extra) == candidates.end()) {
        candidates.push_back(*extra);
      }
    };
    addExtra(focusedWindow);
    addExtra(catalog_.access().element(app, "AXMainWindow"));
    for (const WindowFocusRecord* record : recent_) addExtra(record->element);

    // Includes the has_value test, so the dereference in the loop is reached only when there is a
    // focused window.
    const bool front = frontPID_ == pid && focusedWindow.has_value();
    const ApplicationNames names = WindowCatalog::names(app_);
    std::vector<SwitchWindow> windows;
    for (AXElement element : candidates) {
      if (isCancelled(cancelled_)) return {};
      // Limits how long calls through this element may wait, so an application that does not
      // respond cannot hold up the load indefinitely.
      element.setMessagingTimeout(WindowCatalog::kMessagingTimeout);
      auto window = scanWindow(element, names, hidden, front && element == *focusedWindow);
      if (window) windows.push_back(std::move(*window));
    }
    const auto entries = WindowMenuEntry::entries(catalog_.menus(), app, cancelled_);
    return SwitchWindowLoader::supplement(std::move(windows), entries, app_, hidden, surfaces_);
  }

 private:
  // Builds the entry from accessibility alone; none means the element is not listed. The subrole
  // is read first, so elements of other kinds cost a single call. A missing subrole rejects the
  // element, while an unreadable minimized state just counts as false.
  std::optional<SwitchWindow> scanWindow(const AXElement& element, const ApplicationNames& names,
                                         bool hidden, bool focused) {
    const AXAttributeRead subrole = accessibility_.copyAttributeValue(element, "AXSubrole");
    if (subrole.error != AXError::success || !subrole.value || !subrole.value->string())
      return std::nullopt;
    const std::string& kind = *subrole.value->string();
    if (kind != "AXStandardWindow" && kind != "AXDialog") return std::nullopt;

    SwitchWindow window{.id = Uuid::random(), .element = element, .app = app_};
    window.windowTitle = catalog_.access().windowTitle(element, names);
    window.accessibilityID = catalog_.access().windowNumber(element);
    // The program's own panels never become main and are not windows to switch to.
    if (window.accessibilityID && catalog_.isOwn(app_.pid) &&
        !catalog_.process().windowCanBecomeMain(*window.accessibilityID)) {
      return std::nullopt;
    }
    window.minimized = readBool(accessibility_, element, "AXMinimized").value_or(false);
    window.frame = catalog_.access().frame(element);
    window.hidden = hidden;
    window.focused = focused;
    // When the attribute is no readable Boolean, both full-screen fields keep their false defaults
    // and settability is not asked.
    if (const auto fullScreen = readBool(accessibility_, element, "AXFullScreen")) {
      window.fullScreen = *fullScreen;
      bool settable = false;
      window.canToggleFullScreen = accessibility_.isAttributeSettable(
                                       element, "AXFullScreen", settable) == AXError::success &&
                                   settable;
    }
    return window;
  }

  const WindowCatalog& catalog_;
  Accessibility& accessibility_;
  const RunningApplication& app_;
  std::optional<std::int32_t> frontPID_;
  const std::vector<const WindowFocusRecord*>& recent_;
  const std::vector<WindowSurface>& surfaces_;
  const CancelCheck& cancelled_;
};

// Windows on other desktops and in full-screen Spaces that the scan did not find, known only to
// the window server.
void addSurfaceOnlyWindows(std::vector<SwitchWindow>& windows, const RunningApplication& app,
                           const std::vector<WindowSurface>& surfaces, const WindowSpaces& spaces,
                           const std::set<std::uint32_t>& discovery, const WindowCatalog& catalog) {
  // The program's own windows come from the scan alone, where panels that cannot become main are
  // left out; their surfaces would bring those back.
  if (catalog.isOwn(app.pid)) return;
  std::set<std::uint32_t> scanned;
  std::set<std::string> loneTitles;  // windows that stand for a surface of their title already
  for (const SwitchWindow& window : windows) {
    if (const auto number = window.windowNumber()) scanned.insert(*number);
    // Such a window has no number to compare with a surface, so its title is the only link. If a
    // menu-only "Report" is listed, a surface titled "Report" is taken for the same window and
    // skipped.
    if (!window.accessibilityID && !window.surface) loneTitles.insert(window.windowTitle);
  }
  // Looked up at the first surface that gets through the filters and reused for the rest, so an
  // application without such surfaces costs no lookup.
  std::optional<bool> hidden;
  for (const WindowSurface& surface : surfaces) {
    if (!discovery.count(surface.id) || scanned.count(surface.id)) continue;
    if (surface.title.empty() || surface.rect.size.width < kSurfaceOnlyMinWidth ||
        surface.rect.size.height < kSurfaceOnlyMinHeight) {
      continue;
    }
    if (loneTitles.count(surface.title)) continue;
    const std::vector<int> numbers = spaces.numbers(surface.id);
    // A surface on no Space or on several is left out, as the entry needs one definite Space for
    // the checks below.
    if (numbers.size() != 1) continue;
    const int space = numbers.front();
    if (!spaces.isDiscoverySpace(space)) continue;
    const bool fullScreenSpace = spaces.isFullScreenSpace(space);
    // On an ordinary Space only surfaces that are off screen are added; one in a full-screen Space
    // is added either way.
    if (!fullScreenSpace && surface.onScreen) continue;

    if (!hidden) {
      const auto now = catalog.workspace().runningApplication(app.pid);
      hidden = now ? now->hidden : app.hidden;
    }
    SwitchWindow window{
        .id = Uuid::random(), .app = app, .windowTitle = surface.title, .frame = surface.rect};
    window.hidden = *hidden;
    window.surface = surface;
    window.fullScreen = fullScreenSpace;
    // Filled in here, so the later pass in load leaves this window alone.
    window.spaceNumbers = {space};
    windows.push_back(std::move(window));
  }
}

// The index in the whole history of the first record that denotes the window.
int historyRank(const SwitchWindow& window, bool uniqueTitle,
                const std::vector<std::pair<int, const WindowFocusRecord*>>& records) {
  // Each record is compared by the strongest key both sides have: number, then element, then
  // title. A mismatch on a stronger key is final: a record numbered 41 titled "Notes" does not
  // match window 42 titled "Notes". Records come in ascending index, so the first match is also
  // the lowest rank.
  const auto number = window.windowNumber();
  for (const auto& [index, record] : records) {
    if (record->windowID && number) {
      if (*record->windowID == *number) return index;
    } else if (record->element && window.element) {
      if (*record->element == *window.element) return index;
    } else if (uniqueTitle && !record->title.empty() && record->title == window.windowTitle) {
      return index;
    }
  }
  return kUnranked;
}

// Appends one rank for each window from `first` on, so it must run once after each application's
// windows are added; otherwise ranks[i] would no longer belong to windows[i]. Titles are counted
// within that application only: two windows named "Untitled" make the title useless for matching
// both, whatever other applications show.
void rankByHistory(const std::vector<SwitchWindow>& windows, std::size_t first,
                   const std::vector<std::pair<int, const WindowFocusRecord*>>& records,
                   std::vector<int>& ranks) {
  std::unordered_map<std::string, int> titles;
  for (std::size_t i = first; i < windows.size(); ++i) ++titles[windows[i].windowTitle];
  for (std::size_t i = first; i < windows.size(); ++i) {
    ranks.push_back(historyRank(windows[i], titles[windows[i].windowTitle] == 1, records));
  }
}

}  // namespace

// Groups surfaces and history by process, scans the regular applications one by one, adds windows
// known only as surfaces, fills in the Spaces and sorts. A cancel noticed at any check gives an
// empty list, so a caller cannot tell it from having no windows by the result alone.
std::vector<SwitchWindow> SwitchWindowLoader::load(std::optional<std::int32_t> frontPID,
                                                   const std::vector<WindowFocusRecord>& history,
                                                   const CancelCheck& cancelled) const {
  const WindowCatalog& catalog = catalog_;
  if (isCancelled(cancelled)) return {};
  const std::optional<WindowSpaces> spaces = WindowSpaces::make(catalog.windowServer());
  const std::set<std::uint32_t> discovery = spaces ? spaces->discoveryWindows()
                                                   : std::set<std::uint32_t>{};

  std::unordered_map<std::int32_t, std::vector<WindowSurface>> surfacesByPID;
  // One snapshot serves the whole load, so every application is matched against the same state of
  // the window server.
  for (WindowSurface& surface : WindowSurface::snapshot(catalog.windowServer(), false, discovery)) {
    surfacesByPID[surface.pid].push_back(std::move(surface));
  }
  // Each application's records, with their index in the whole history.
  std::unordered_map<std::int32_t, std::vector<std::pair<int, const WindowFocusRecord*>>>
      historyByPID;
  for (std::size_t i = 0; i < history.size(); ++i) {
    // Pointers into `history` stay valid because it is not changed during the load. With records
    // of processes 7, 9 and 7, process 7 gets indices 0 and 2, which keeps ranks comparable
    // between applications.
    historyByPID[history[i].pid].emplace_back(static_cast<int>(i), &history[i]);
  }
  // Lasting empty lists, so the references chosen below can bind to something without copying a
  // vector.
  static const std::vector<WindowSurface> kNoSurfaces;
  static const std::vector<std::pair<int, const WindowFocusRecord*>> kNoRecords;

  std::vector<SwitchWindow> result;
  std::vector<int> ranks;
  for (const RunningApplication& app : catalog.workspace().runningApplications()) {
    if (app.activationPolicy != ActivationPolicy::regular || app.terminated) continue;
    if (isCancelled(cancelled)) return {};

    auto surfacesIt = surfacesByPID.find(app.pid);
    const auto& surfaces = surfacesIt == surfacesByPID.end() ? kNoSurfaces : surfacesIt->second;
    auto historyIt = historyByPID.find(app.pid);
    const auto& records = historyIt == historyByPID.end() ? kNoRecords : historyIt->second;
    std::vector<const WindowFocusRecord*> recent;
    recent.reserve(records.size());
    for (const auto& [index, record] : records) recent.push_back(record);

    auto scan = [&] {
      return ApplicationScan(catalog, app, frontPID, recent, surfaces, cancelled).run();
    };
    std::vector<SwitchWindow> windows;
    // The thread test matters: a load already on the main thread scans directly, since waiting for
    // itself would block it.
    if (catalog.isOwn(app.pid) && !catalog.scheduler().isMainThread()) {
      // The program's own windows are only inspected on the main thread.
      auto own = runOnMainAndWait(catalog.scheduler(), scan);
      // No result from the main thread ends the whole load, not just this application's part.
      if (!own) return {};
      windows = std::move(*own);
    } else {
      windows = scan();
    }
    if (spaces) addSurfaceOnlyWindows(windows, app, surfaces, *spaces, discovery, catalog);

    // Marks where this application's windows begin, after surface-only ones have joined them, so
    // those are ranked too.
    const std::size_t first = result.size();
    for (SwitchWindow& window : windows) result.push_back(std::move(window));
    rankByHistory(result, first, records, ranks);
  }

  if (spaces) {
    for (SwitchWindow& window : result) {
      if (isCancelled(cancelled)) return {};
      const auto number = window.windowNumber();
      // Windows without a number cannot be looked up, and surface-only ones already carry their
      // Space.
      if (!number || !window.spaceNumbers.empty()) continue;
      window.spaceNumbers = spaces->numbers(*number);
      // Without an element there was no "AXFullScreen" to read, so full screen is inferred from
      // the window's single Space. Windows with an element keep what accessibility said.
      if (!window.element && window.spaceNumbers.size() == 1 &&
          spaces->isFullScreenSpace(window.spaceNumbers.front())) {
        window.fullScreen = true;
      }
    }
  }

  if (isCancelled(cancelled)) return {};

  // Sorted through positions, so the order is total: focused first, then by history, windows
  // not minimized before minimized ones, on-screen windows by stacking order, then as scanned.
  std::vector<std::size_t> order(result.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto stacking = [&result](std::size_t i) {
    const auto& surface = result[i].surface;
    // Surfaces that are off screen count as unranked, so their stacking rank never lifts them
    // above visible windows.
    return surface && surface->onScreen ? surface->rank : kUnranked;
  };
  // Only positions move, so `ranks` stays aligned with `result` during the sort. An unfocused
  // window of history rank 0 comes before one of rank 2 even if it is minimized; the minimized and
  // stacking tests decide only between equal ranks, such as two windows with no history.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const SwitchWindow& wa = result[a];
    const SwitchWindow& wb = result[b];
    if (wa.focused != wb.focused) return wa.focused;
    if (ranks[a] != ranks[b]) return ranks[a] < ranks[b];
    if (wa.minimized != wb.minimized) return !wa.minimized;
    if (stacking(a) != stacking(b)) return stacking(a) < stacking(b);
    // Positions differ for any two windows, so equal keys still give the same order on every run,
    // which std::sort alone does not promise.
    return a < b;
  });
  std::vector<SwitchWindow> sorted;
  sorted.reserve(result.size());
  // Each position occurs once in `order`, so no window is read after it has been moved from.
  for (std::size_t index : order) sorted.push_back(std::move(result[index]));
  return sorted;
}

}  // namespace tarnwick
