/*
 * Keeps a filtered list of windows in a stable order, narrows it by a typed query and moves a
 * selection through the result. A new list is filtered, sorted into the order already held and
 * passed to updateResults(), which rebuilds the shown matches and their layout; only then is the
 * selection placed, because it is a position in those matches. Commands that arrive before the
 * first list are queued and replayed once the starting selection is set.
 */
#include "services/switcher/SwitcherSession.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

#include "models/text/Graphemes.h"

namespace tarnwick {

namespace {

constexpr const char* kNoApplicationName = "Application";

std::string applicationName(const SwitchWindow& window) {
  return window.app.localizedName.value_or(kNoApplicationName);
}

// The window server's rectangle when the window has a surface, else its own frame.
std::optional<Rect> rectangleOf(const SwitchWindow& window) {
  if (window.surface) return window.surface->rect;
  return window.frame;
}

// Brings a position back into 0 to count - 1 for steps past either end: with 5 windows, -1 becomes
// (-1 + 5) % 5 = 4, and 5 becomes 0. The count must not be zero, so callers test for an empty list
// first.
std::int64_t wrapped(std::int64_t value, std::int64_t count) {
  return ((value % count) + count) % count;
}

}  // namespace

bool SwitcherSession::passes(const SwitchWindow& window) const {
  if (window.minimized && !includeMinimized) return false;
  if (window.hidden && !options.includeHidden) return false;
  switch (options.scope) {
    case WindowScope::all: return true;
    // With no front application recorded, this scope lists nothing.
    case WindowScope::application: return frontPID && *frontPID == window.app.pid;
    case WindowScope::display: {
      const auto rect = rectangleOf(window);
      // A window without a rectangle cannot be placed on a display, so it is listed only when
      // there is no other display to confuse it with.
      if (!rect) return oneDisplay;
      return !rect->intersection(display).isEmpty();
    }
  }
  return true;
}

void SwitcherSession::receive(std::vector<SwitchWindow> list) {
  const SwitchWindow* previous = selected();
  // The id is copied because `previous` points into `matches`, which updateResults() replaces
  // below.
  const std::optional<Uuid> previousID = previous ? std::optional<Uuid>(previous->id)
                                                  : std::nullopt;
  std::vector<Uuid> previousMatches;
  previousMatches.reserve(matches.size());
  for (const SwitchWindow& window : matches) previousMatches.push_back(window.id);
  const std::int64_t previousIndex = index;

  std::unordered_map<Uuid, std::size_t> positions;
  for (std::size_t i = 0; i < windows.size(); ++i) positions.emplace(windows[i].id, i);

  std::vector<SwitchWindow> kept;
  kept.reserve(list.size());
  for (SwitchWindow& window : list) {
    if (passes(window)) kept.push_back(std::move(window));
  }
  // Windows listed before keep their order; new ones follow in the order received.
  auto position = [&positions](const SwitchWindow& window) {
    auto it = positions.find(window.id);
    // Unknown windows all get the largest position, so they sort last, and the stable sort leaves
    // them in the order received.
    return it == positions.end() ? std::numeric_limits<std::size_t>::max() : it->second;
  };
  std::stable_sort(kept.begin(), kept.end(),
                   [&position](const SwitchWindow& a, const SwitchWindow& b) {
                     return position(a) < position(b);
                   });
  windows = std::move(kept);
  // updateResults() detects stale subjects only by their number, so a new list of the same length
  // would otherwise be searched by the old titles.
  subjects_.clear();
  updateResults();

  if (!ready) {
    // Set before the replay, or navigate() would queue the waiting commands again. The starting
    // selection also comes first, so that a waiting step counts from it.
    ready = true;
    initialSelection();
    const std::vector<SwitcherCommand> waiting = std::exchange(pending, {});
    for (const SwitcherCommand& command : waiting) navigate(command);
    return;
  }

  // The selection stays on its window; when that went, on the nearest one after it that is still
  // shown, else the nearest before it, else the first.
  auto positionInMatches = [this](const Uuid& id) -> std::optional<std::int64_t> {
    for (std::size_t i = 0; i < matches.size(); ++i) {
      if (matches[i].id == id) return static_cast<std::int64_t>(i);
    }
    return std::nullopt;
  };
  if (previousID) {
    if (const auto found = positionInMatches(*previousID)) {
      index = *found;
      return;
    }
  }
  const auto count = static_cast<std::int64_t>(previousMatches.size());
  // With A, B, C, D shown and B selected, a list of only A and D skips C and selects D, now at
  // position 1. The bounds here and in the loop below also cover an index that lay outside the old
  // matches.
  for (std::int64_t i = std::max<std::int64_t>(previousIndex + 1, 0); i < count; ++i) {
    if (const auto found = positionInMatches(previousMatches[static_cast<std::size_t>(i)])) {
      index = *found;
      return;
    }
  }
  for (std::int64_t i = std::min(previousIndex - 1, count - 1); i >= 0; --i) {
    if (const auto found = positionInMatches(previousMatches[static_cast<std::size_t>(i)])) {
      index = *found;
      return;
    }
  }
  index = 0;
}

void SwitcherSession::updateResults() {
  if (query.empty()) {
    matches = windows;
  } else {
    // Titles are folded once per list, on the first search that needs them.
    if (subjects_.size() != windows.size()) {
      subjects_.clear();
      subjects_.reserve(windows.size());
      std::map<std::string, std::shared_ptr<const FoldedText>> apps;
      for (const SwitchWindow& window : windows) {
        const std::string name = applicationName(window);
        auto& app = apps[name];
        if (!app) app = std::make_shared<const FoldedText>(foldText(name));
        // An untitled window is searched by its application's name in place of a title. Windows of
        // the same application name share one folded copy.
        subjects_.emplace_back(window.windowTitle.empty() ? name : window.windowTitle, app);
      }
    }
    const SwitcherSearch::Query prepared(query);
    std::vector<std::pair<std::int64_t, std::size_t>> scored;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (const auto score = SwitcherSearch::score(prepared, subjects_[i]))
        scored.emplace_back(*score, i);
    }
    // Equal scores keep the session order, since the sort is stable.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    matches.clear();
    matches.reserve(scored.size());
    for (const auto& [score, i] : scored) matches.push_back(windows[i]);
  }

  std::vector<std::optional<Size>> sizes;
  sizes.reserve(matches.size());
  for (const SwitchWindow& window : matches) {
    const auto rect = rectangleOf(window);
    sizes.push_back(rect ? std::optional<Size>(rect->size) : std::nullopt);
  }
  layout = SwitcherLayout(options.style, static_cast<std::int64_t>(matches.size()), availableSize,
                          !query.empty(), options.autoSize(), sizes, needsPreviewAccess);
}

void SwitcherSession::initialSelection() {
  const auto count = static_cast<std::int64_t>(matches.size());
  if (browse || !query.empty() || count == 0) {
    index = 0;
  } else if (reversed) {
    index = count - 1;
  } else if (matches.front().focused && count >= 2) {
    // The focused window is already in use, so the selection starts on the one behind it.
    index = 1;
  } else {
    index = 0;
  }
}

void SwitcherSession::navigate(const SwitcherCommand& command) {
  if (!ready) {
    pending.push_back(command);
    return;
  }
  const auto count = static_cast<std::int64_t>(matches.size());
  switch (command.kind()) {
    case SwitcherCommand::Kind::type:
      // A command is taken whole or not at all.
      if (Graphemes::count(query) + Graphemes::count(command.text()) > kQueryLimit) return;
      query += command.text();
      updateResults();
      index = 0;
      return;
    case SwitcherCommand::Kind::next: index = count == 0 ? 0 : wrapped(index + 1, count); return;
    case SwitcherCommand::Kind::previous:
      index = count == 0 ? 0 : wrapped(index - 1, count);
      return;
    case SwitcherCommand::Kind::up: index = layout.vertical(index, -1); return;
    case SwitcherCommand::Kind::down: index = layout.vertical(index, 1); return;
    case SwitcherCommand::Kind::erase:
      if (query.empty()) return;
      query = std::string(Graphemes::withoutLast(query));
      updateResults();
      // Erasing the last character brings back the whole list and its usual starting window; while
      // some query remains, the best match is selected.
      initialSelection();
      return;
    case SwitcherCommand::Kind::commit:
    case SwitcherCommand::Kind::cancel:
    case SwitcherCommand::Kind::consume: return;
  }
}

}  // namespace tarnwick
