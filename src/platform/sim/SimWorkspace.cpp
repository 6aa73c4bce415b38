/*
 * Presents the simulated applications as the system's workspace and keeps a record of what it was
 * asked to do, such as URLs opened, beeps and files revealed. Queries copy what they need under
 * the world's lock. Changes to applications go through changes_ after that lock is released.
 * Events reach subscribers through the notify methods, which post to the main queue instead of
 * calling handlers directly.
 */
#include "platform/sim/SimWorkspace.h"

#include <algorithm>
#include <cctype>

#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimFileViewer.h"

namespace tarnwick {

// Empty strings in the scene become unset fields. The location is made up from the name, so
// "Editor" gives /Applications/Editor.app, without asking bundles_ as urlForApplication does.
RunningApplication SimWorkspace::describe(const SimApplication& app) {
  RunningApplication running{.pid = app.pid,
                             .activationPolicy = app.policy,
                             .hidden = app.hidden,
                             .terminated = app.terminated};
  if (!app.bundleIdentifier.empty()) running.bundleIdentifier = app.bundleIdentifier;
  if (!app.name.empty()) {
    running.localizedName = app.name;
    running.bundleLocation = "/Applications/" + app.name + ".app";
  }
  return running;
}

// Applications are not filtered here: one that has quit but is still in the scene is listed with
// terminated set.
std::vector<RunningApplication> SimWorkspace::runningApplications() {
  const auto locked = world_.lock();
  std::vector<RunningApplication> list;
  scene_.forEachApplication(locked,
                            [&list](const SimApplication& app) { list.push_back(describe(app)); });
  return list;
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() {
  const auto locked = world_.lock();
  const auto front = scene_.frontApplication(locked);
  // No front application and a front pid the scene does not know both end as nullopt.
  const SimApplication* app = front ? scene_.application(locked, *front) : nullptr;
  if (!app) return std::nullopt;
  return describe(*app);
}

std::optional<RunningApplication> SimWorkspace::runningApplication(std::int32_t pid) {
  const auto locked = world_.lock();
  const SimApplication* app = scene_.application(locked, pid);
  if (!app) return std::nullopt;
  return describe(*app);
}

bool SimWorkspace::activateApplication(std::int32_t pid) {
  {
    // The lock is held for this check alone and released before the changes below.
    const auto locked = world_.lock();
    const SimApplication* app = scene_.application(locked, pid);
    if (!app || app->terminated) return false;
  }
  unhideApplication(pid);
  // Without options, activation brings only the application's frontmost window forward.
  changes_.setFrontApplication(pid, SimActivation::frontWindow);
  return true;
}

bool SimWorkspace::unhideApplication(std::int32_t pid) {
  // Stays false if the update is not run for this pid, so an unknown process is reported like one
  // that has quit. An application that was not hidden still gives true.
  bool running = false;
  changes_.updateApplication(pid, [&running](SimApplication& app) {
    running = !app.terminated;
    if (running) app.hidden = false;
  });
  return running;
}

namespace {

// A scheme ("x-apple.systempreferences:", "https:") and no spaces, as a URL needs.
bool isURL(const std::string& text) {
  // Checks the form only: "https:" passes with nothing after the colon, while ":x" has no scheme
  // and "1a:b" starts with a digit. The casts to unsigned char matter, since the character
  // functions are undefined for negative values.
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(text[0])))
    return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  // Covers the whole text, so a space or control character after the scheme is refused too.
  return std::none_of(text.begin(), text.end(),
                      [](unsigned char c) { return std::isspace(c) || c < 0x20; });
}

}  // namespace

bool SimWorkspace::openURL(const std::string& url) {
  // A refused URL is not recorded, so openedURLs lists accepted ones only.
  if (!isURL(url)) return false;
  const auto locked = world_.lock();
  openedURLs_.push_back(url);
  return true;
}

void SimWorkspace::beep() {
  const auto locked = world_.lock();
  ++beeps_;
}

std::vector<std::string> SimWorkspace::openedURLs() const {
  const auto locked = world_.lock();
  return openedURLs_;
}

int SimWorkspace::beeps() const {
  const auto locked = world_.lock();
  return beeps_;
}

std::optional<std::string> SimWorkspace::urlForApplication(const std::string& bundleIdentifier) {
  if (bundleIdentifier.empty()) return std::nullopt;
  const auto locked = world_.lock();
  return bundles_.location(locked, bundleIdentifier);
}

// Handlers added here and in the next three methods are called from the matching notify method, on
// the main queue.
Subscription SimWorkspace::onDidActivateApplication(ApplicationHandler handler) {
  return activated_.add(std::move(handler));
}

Subscription SimWorkspace::onDidTerminateApplication(ApplicationHandler handler) {
  return terminated_.add(std::move(handler));
}

Subscription SimWorkspace::onDidLaunchApplication(ApplicationHandler handler) {
  return launched_.add(std::move(handler));
}

Subscription SimWorkspace::onActiveSpaceDidChange(std::function<void()> handler) {
  return spaceChanged_.add(std::move(handler));
}

void SimWorkspace::openApplication(const std::string& path, const OpenConfiguration& configuration,
                                   OpenCompletion completion) {
  // The error is copied together with recording the request, so a later setOpenApplicationError
  // does not alter the outcome of this one. Nothing is launched in the scene.
  std::optional<std::string> error;
  {
    const auto locked = world_.lock();
    opened_.push_back({path, configuration});
    error = openError_;
  }
  // Without a completion the request has still been recorded above.
  if (!completion) return;
  world_.scheduler().background().post(
      lifetime_.guard([completion = std::move(completion), error] { completion(error); }));
}

namespace {

constexpr Size kFolderWindowSize{800, 480};
constexpr double kCascade = 24;

// Where the file browser opens a window: cascaded from its frontmost one, else in the middle of
// the main display's usable area.
Rect newFolderWindowFrame(const SimApplication& viewer, const std::vector<SimDisplay>& displays) {
  // The windows are front to back, so the first that is neither minimized nor full screen is the
  // one to cascade from. A frame at (100, 50) leads to a new one at (124, 74) of the same size.
  for (const SimWindow& window : viewer.windows) {
    if (!window.minimized && !window.fullScreen)
      return Rect{{window.frame.minX() + kCascade, window.frame.minY() + kCascade},
                  window.frame.size};
  }
  if (displays.empty()) return Rect{{0, 0}, kFolderWindowSize};
  const SimDisplay& main = displays.front();
  // The usable area in top-left coordinates: below the menu bar, above the Dock.
  const Rect usable{{main.visibleFrame.minX(), main.frame.maxY() - main.visibleFrame.maxY()},
                    main.visibleFrame.size};
  // Limits the window to the usable area, so that centring it cannot push its edges outside on a
  // small display.
  const Size size{std::min(kFolderWindowSize.width, usable.size.width),
                  std::min(kFolderWindowSize.height, usable.size.height)};
  // On a 1440 by 900 display at the origin whose visible frame runs from y 80 to 875, the usable
  // area starts 900 - 875 = 25 from the top and is 795 high. An 800 by 480 window then lands at
  // (320, 182.5).
  return Rect{{usable.midX() - size.width / 2, usable.midY() - size.height / 2}, size};
}

}  // namespace

void SimWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
  // Gathered in one pass under the lock, then used after it is released, since the changes further
  // down are made without it.
  std::optional<std::int32_t> viewer;
  std::uint32_t nextNumber = 1;
  Rect frame;
  {
    const auto locked = world_.lock();
    revealed_.push_back(paths);
    scene_.forEachApplication(locked, [&](const SimApplication& app) {
      // Looks at the windows of every application visited, quit ones included, so a new number
      // clashes with none of them. With 7 as the highest the next is 8; with no windows it stays
      // 1.
      for (const SimWindow& window : app.windows)
        nextNumber = std::max(nextNumber, window.number + 1);
      // The first running file browser found is used, and its windows decide where the first new
      // one goes.
      if (!viewer && !app.terminated && app.bundleIdentifier == SimFileViewer::kBundleIdentifier) {
        viewer = app.pid;
        frame = newFolderWindowFrame(app, scene_.displays(locked));
      }
    });
  }
  // The request stays recorded even when no file browser runs. With no folders to show, the
  // browser is not brought forward either.
  if (!viewer) return;
  const auto folders = SimFileViewer::foldersOf(paths);
  if (folders.empty()) return;
  // Each folder in a window of its own, with the items selected: a window showing it already,
  // else a new one; the last comes out in front.
  for (const SimFileViewer::Folder& folder : folders) {
    std::uint32_t number = 0;
    changes_.updateApplication(*viewer, [&](SimApplication& app) {
      // A window counts as showing the folder when its title matches; its selection is then
      // replaced, not added to.
      auto shown = std::find_if(app.windows.begin(), app.windows.end(),
                                [&folder](const SimWindow& w) { return w.title == folder.title; });
      if (shown == app.windows.end()) {
        shown = app.windows.insert(
            app.windows.begin(),
            SimWindow{.number = nextNumber, .title = folder.title, .frame = frame});
      }
      shown->selection = folder.selection;
      number = shown->number;
    });
    // Tells a new window from a reused one: existing numbers lie below nextNumber, and 0 means the
    // update did not run. Number and position then move on, so two new folders starting at 8 and
    // (100, 50) get 8 there and 9 at (124, 74).
    if (number == nextNumber) {
      ++nextNumber;
      frame.origin = {frame.minX() + kCascade, frame.minY() + kCascade};
    }
    // Raised one after another, so the last folder ends up on top; a minimized window is brought
    // back on the way.
    changes_.raiseWindow(*viewer, number, SimMinimized::restored);
  }
  // Done once after the loop, when the frontmost window is the last folder's, and that is the one
  // frontWindow brings forward.
  changes_.setFrontApplication(*viewer, SimActivation::frontWindow);
}

std::vector<std::vector<std::string>> SimWorkspace::revealedInFileViewer() const {
  const auto locked = world_.lock();
  return revealed_;
}

std::vector<SimWorkspace::OpenedApplication> SimWorkspace::openedApplications() const {
  const auto locked = world_.lock();
  return opened_;
}

// Affects requests made from now on; nullopt makes them succeed again.
void SimWorkspace::setOpenApplicationError(std::optional<std::string> error) {
  const auto locked = world_.lock();
  openError_ = std::move(error);
}

void SimWorkspace::notifyActivated(const RunningApplication& app) {
  // The description is captured by value, so handlers see the application as it was at the event
  // even if it has changed or quit by the time they run. The guard ties the posted call to
  // lifetime_, as it uses this object later.
  world_.scheduler().main().post(lifetime_.guard([this, app] { activated_.notify(app); }));
}

void SimWorkspace::notifyTerminated(const RunningApplication& app) {
  world_.scheduler().main().post(lifetime_.guard([this, app] { terminated_.notify(app); }));
}

void SimWorkspace::notifyLaunched(const RunningApplication& app) {
  world_.scheduler().main().post(lifetime_.guard([this, app] { launched_.notify(app); }));
}

void SimWorkspace::notifySpaceChanged() {
  // Carries no details, so a handler that needs the current Space has to query for it.
  world_.scheduler().main().post(lifetime_.guard([this] { spaceChanged_.notify(); }));
}

}  // namespace tarnwick
