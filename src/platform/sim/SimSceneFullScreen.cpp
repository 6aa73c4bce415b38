// Full screen in the simulated scene: a window entering it gets a full-screen Space of its own,
// and leaving takes the window back to where it came from and the Space away, as on the system.

#include <algorithm>

#include "platform/sim/SimScene.h"
#include "platform/sim/SimSpaces.h"

namespace tarnwick {

namespace {

// Ids from 2^32 on are the implicit desktops of displays that list no Spaces.
constexpr std::uint64_t kImplicitSpaces = std::uint64_t{1} << 32;

const SimWindow* findWindow(const SimApplication& app, std::uint32_t number) {
  auto it = std::find_if(app.windows.begin(), app.windows.end(),
                         [number](const SimWindow& w) { return w.number == number; });
  return it == app.windows.end() ? nullptr : &*it;
}
// The window must exist, as the search result is dereferenced unchecked. Callers first find it
// with findWindow under the same hold of the lock.
SimWindow& windowOf(SimApplication& app, std::uint32_t number) {
  return *std::find_if(app.windows.begin(), app.windows.end(),
                       [number](const SimWindow& w) { return w.number == number; });
}

// A display's frame or visible frame in the windows' top-left coordinates.
Rect topLeft(const Rect& rect, const std::vector<SimDisplay>& displays) {
  // With a first display spanning 0 to 900 upwards, a visible frame from 0 to 875 gets y = 900 -
  // 875 = 25. There must be at least one display; callers come here only once they have found the
  // window's.
  const double top = displays.front().frame.maxY();
  return Rect{{rect.minX(), top - rect.maxY()}, rect.size};
}

// Looks through every display, since a window names its Spaces by id alone: ids 1 and 2 on one
// display and 5 on another give 6, and no listed ids give 1.
std::uint64_t freshSpaceID(const std::vector<SimDisplay>& displays) {
  std::uint64_t highest = 0;
  for (const SimDisplay& display : displays) {
    for (const SimDisplay::Space& space : display.spaces) {
      // Implicit ids are passed over, or the next id would land among them.
      if (space.id < kImplicitSpaces) highest = std::max(highest, space.id);
    }
  }
  return highest + 1;
}

}  // namespace

SimWindowChange SimScene::setFullScreen(const SimLocked& locked, std::int32_t pid,
                                        std::uint32_t number, bool fullScreen) {
  const SimApplication* app = applications_.find(locked, pid);
  const SimWindow* window = app ? findWindow(*app, number) : nullptr;
  // A window already in the wanted state is left alone, so entering twice can't replace the saved
  // frame with the full-screen one.
  if (!window || window->fullScreen == fullScreen) return {};
  const SimDisplay* found = SimSpaces::displayOf(*window, displays_);
  // The position in displays_ turns the const result into a display that can be changed. A window
  // on no display still becomes full screen, but keeps its frame and Spaces.
  SimDisplay* display = found ? &displays_[static_cast<std::size_t>(found - displays_.data())]
                              : nullptr;
  SimWindowChange done{.changed = true};

  if (fullScreen) {
    std::optional<std::uint64_t> space;
    Rect frame = window->frame;
    if (display) {
      const auto named = std::find_if(
          window->spaces.begin(), window->spaces.end(),
          [display](std::uint64_t id) { return SimSpaces::hasSpace(*display, id); });
      const std::uint64_t desktop = named != window->spaces.end()
                                        ? *named
                                        : SimSpaces::shownDesktop(*display);
      // The implicit desktop is listed first so that the new Space has a desktop to follow and to
      // return to; removeFullScreenSpaces takes it off the list again.
      if (display->spaces.empty())
        display->spaces.push_back({SimSpaces::implicitDesktop(*display)});
      space = freshSpaceID(displays_);
      auto after = std::find_if(display->spaces.begin(), display->spaces.end(),
                                [desktop](const SimDisplay::Space& s) { return s.id == desktop; });
      // From Spaces 1, 2 with the window on 1 and a fresh id of 3, the list becomes 1, 3, 2. If
      // the desktop isn't listed, the new Space goes last.
      if (after != display->spaces.end()) ++after;
      display->spaces.insert(after, {*space, true});
      // Follows the insertion because show checks whether this display has the id as a full-screen
      // Space before noting the desktop being left.
      show(locked, *display, *space);
      done.spaceShown = true;
      frame = topLeft(display->frame, displays_);
    }
    applications_.changeHeld(locked, pid, [&](SimApplication& changed) {
      SimWindow& w = windowOf(changed, number);
      // The frame and Spaces are saved before the lines below overwrite them.
      w.windowedFrame = w.frame;
      w.windowedSpaces = w.spaces;
      w.frame = frame;
      w.fullScreen = true;
      if (space) w.spaces = {*space};
    });
    return done;
  }

  // Worked out before any Space is removed, as afterwards the answer would be lost. It tells a
  // window that started on a full-screen Space from one merely marked full screen, which keeps its
  // Spaces if none were saved.
  const bool onOwnSpace = std::any_of(
      window->spaces.begin(), window->spaces.end(), [this](std::uint64_t id) {
        return std::any_of(displays_.begin(), displays_.end(), [id](const SimDisplay& d) {
          return SimSpaces::isFullScreenSpace(d, id);
        });
      });
  // Where it goes back to: the Spaces it named before, else the desktop its display was at.
  std::optional<std::vector<std::uint64_t>> destination = window->windowedSpaces;
  if (!destination && onOwnSpace && display)
    destination = std::vector<std::uint64_t>{SimSpaces::shownDesktop(*display)};
  Rect frame = window->frame;
  if (window->windowedFrame) {
    frame = *window->windowedFrame;
  } else if (onOwnSpace && display) {
    frame = topLeft(display->visibleFrame, displays_);
  }
  // Runs before the window's Spaces are replaced, since it reads them to know which full-screen
  // Spaces to remove.
  if (destination) done.spaceShown = removeFullScreenSpaces(locked, *window, *destination);
  applications_.changeHeld(locked, pid, [&](SimApplication& changed) {
    SimWindow& w = windowOf(changed, number);
    w.fullScreen = false;
    w.frame = frame;
    if (destination) w.spaces = *destination;
    w.windowedSpaces.reset();
  });
  return done;
}

SimWindowChange SimScene::closeWindow(const SimLocked& locked, std::int32_t pid,
                                      std::uint32_t number) {
  const SimApplication* app = applications_.find(locked, pid);
  const SimWindow* window = app ? findWindow(*app, number) : nullptr;
  if (!window) return {};
  SimWindowChange done{.changed = true};
  // Comes before the erase, which would leave `window` dangling. With no destination given, a
  // display that showed the Space returns to the desktop it was at.
  if (window->fullScreen) done.spaceShown = removeFullScreenSpaces(locked, *window, {});
  applications_.changeHeld(locked, pid, [number](SimApplication& changed) {
    std::erase_if(changed.windows, [number](const SimWindow& w) { return w.number == number; });
  });
  return done;
}

bool SimScene::removeFullScreenSpaces(const SimLocked& locked, const SimWindow& window,
                                      const std::vector<std::uint64_t>& destination) {
  bool shownChanged = false;
  for (SimDisplay& display : displays_) {
    // Both are read while the Space is still listed. For a display with 1, 3, 2 showing 3, a
    // window on 3 and destination 1, the list becomes 1, 2 and currentSpace becomes 1.
    const std::uint64_t shown = SimSpaces::shownSpace(display);
    const std::uint64_t desktop = SimSpaces::shownDesktop(display);
    const auto before = display.spaces.size();
    std::erase_if(display.spaces, [&](const SimDisplay::Space& space) {
      return space.fullScreen &&
             std::find(window.spaces.begin(), window.spaces.end(), space.id) != window.spaces.end();
    });
    // A display that lost nothing keeps its Space and notes no change.
    if (display.spaces.size() == before) continue;
    locked.noteChange();
    // Removing a Space that was not being shown leaves the display where it is and doesn't count
    // as showing another.
    if (!SimSpaces::hasSpace(display, shown)) {
      const auto back = std::find_if(destination.begin(), destination.end(), [&](std::uint64_t id) {
        return SimSpaces::hasSpace(display, id) && !SimSpaces::isFullScreenSpace(display, id);
      });
      display.currentSpace = back != destination.end() ? *back : desktop;
      shownChanged = true;
    }
    // A display left with only its one implicit desktop lists none again, as it started.
    if (display.spaces.size() == 1 &&
        display.spaces.front().id == SimSpaces::implicitDesktop(display)) {
      // Both go together, or currentSpace could name an id the display no longer lists.
      display.spaces.clear();
      display.currentSpace.reset();
    }
  }
  return shownChanged;
}

}  // namespace tarnwick
