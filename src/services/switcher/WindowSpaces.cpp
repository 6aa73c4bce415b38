/*
 * Reads the window server's display list once and gives each distinct Space id a number, then
 * answers which windows lie on the discovery Spaces and which numbers a window has. The server
 * speaks in ids while the results speak in numbers, so the id-to-number map built first is what
 * later lookups translate through. The list is not read again after construction, but both window
 * queries go back to the server with the same connection.
 */
#include "services/switcher/WindowSpaces.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr std::int32_t kAllSpacesMask = 7;
constexpr std::int32_t kWindowsOptions = 2;

const PlistValue::Array* spacesOf(const PlistValue& display) {
  const PlistValue* spaces = display.member("Spaces");
  return spaces ? spaces->array() : nullptr;
}

std::optional<std::uint64_t> idOf(const PlistValue& space) {
  const PlistValue* id = space.member("id64");
  return id ? id->integer<std::uint64_t>() : std::nullopt;
}

std::optional<std::int64_t> typeOf(const PlistValue& space) {
  const PlistValue* type = space.member("type");
  return type ? type->integer<std::int64_t>() : std::nullopt;
}

std::optional<std::uint64_t> currentSpaceOf(const PlistValue& display) {
  const PlistValue* current = display.member("Current Space");
  if (!current || !current->dictionary()) return std::nullopt;
  return idOf(*current);
}

}  // namespace

// Keeps a pointer to the server for the later window query, so the server must outlive this
// object.
WindowSpaces::WindowSpaces(WindowServer& server, std::int32_t connection,
                           WindowServer::CopySpacesForWindows membership, Numbering indices,
                           std::set<std::uint64_t> fullScreenSpaces,
                           std::set<std::uint64_t> discoverySpaces)
    : server_(&server),
      connection_(connection),
      membership_(std::move(membership)),
      indices_(std::move(indices)),
      discoverySpaces_(std::move(discoverySpaces)) {
  // Translates the id sets into number sets, so that a number can be tested directly. With ids 50
  // and 73 numbered 1 and 2, a full-screen set of {73} becomes {2}. The loop reads the members
  // because the parameters behind them have been moved from.
  for (const auto& [id, number] : indices_) {
    if (fullScreenSpaces.count(id)) fullScreenNumbers_.insert(number);
    if (discoverySpaces_.count(id)) discoveryNumbers_.insert(number);
  }
}

std::optional<WindowSpaces> WindowSpaces::make(WindowServer& server) {
  const auto mainConnection = server.lookupMainConnectionID();
  const auto copyDisplays = server.lookupCopyManagedDisplaySpaces();
  auto membership = server.lookupCopySpacesForWindows();
  // The function used by discoveryWindows() is not required here: without it that query is empty,
  // while numbers() still works.
  if (!mainConnection || !copyDisplays || !membership) return std::nullopt;

  const std::int32_t connection = mainConnection();
  const auto list = copyDisplays(connection);
  if (!list || !list->array()) return std::nullopt;
  const PlistValue::Array& displays = *list->array();
  // One entry that is not a dictionary rejects the whole list, whereas a display without a Spaces
  // array merely adds no numbers.
  if (!std::all_of(displays.begin(), displays.end(),
                   [](const PlistValue& d) { return d.dictionary() != nullptr; })) {
    return std::nullopt;
  }

  Numbering indices = numbering(displays);
  std::set<std::uint64_t> fullScreen;
  for (const PlistValue& display : displays) {
    if (const auto* spaces = spacesOf(display)) {
      for (const PlistValue& space : *spaces) {
        const auto id = idOf(space);
        // A Space without a readable type compares unequal, so it is numbered but not counted as
        // full-screen.
        if (id && typeOf(space) == kFullScreenType) fullScreen.insert(*id);
      }
    }
  }
  std::set<std::uint64_t> discovery = desktopsToDiscover(displays);
  // Full-screen Spaces are added even when a display is showing them, unlike desktops. This copy
  // must come before fullScreen is moved below.
  discovery.insert(fullScreen.begin(), fullScreen.end());
  if (indices.size() < 2) return std::nullopt;
  return WindowSpaces(server, connection, std::move(membership), std::move(indices),
                      std::move(fullScreen), std::move(discovery));
}

WindowSpaces::Numbering WindowSpaces::numbering(const PlistValue::Array& displays) {
  Numbering indices;
  for (const PlistValue& display : displays) {
    const auto* spaces = spacesOf(display);
    if (!spaces) continue;
    for (const PlistValue& space : *spaces) {
      const auto id = idOf(space);
      // A repeated id keeps its first number and uses up none, so the numbering has no gaps: ids
      // 50, 73, 50, 91 give 1, 2 and 3.
      if (id && !indices.count(*id)) indices.emplace(*id, static_cast<int>(indices.size()) + 1);
    }
  }
  return indices;
}

std::set<std::uint64_t> WindowSpaces::desktopsToDiscover(const PlistValue::Array& displays) {
  // The current Spaces of all displays are gathered before any desktop is chosen, because an id
  // listed under one display may be current on another.
  std::set<std::uint64_t> current;
  for (const PlistValue& display : displays) {
    if (const auto id = currentSpaceOf(display)) current.insert(*id);
  }
  std::set<std::uint64_t> desktops;
  for (const PlistValue& display : displays) {
    // Without a readable current Space there is no telling which of this display's desktops is
    // showing, so none of them is taken.
    if (!currentSpaceOf(display)) continue;
    const auto* spaces = spacesOf(display);
    if (!spaces) continue;
    for (const PlistValue& space : *spaces) {
      const auto id = idOf(space);
      if (id && typeOf(space) == kDesktopType && !current.count(*id)) desktops.insert(*id);
    }
  }
  return desktops;
}

std::set<std::uint32_t> WindowSpaces::discoveryWindows() const {
  if (discoverySpaces_.empty()) return {};
  const auto copyWindows = server_->lookupCopyWindowsWithOptionsAndTags();
  if (!copyWindows) return {};
  PlistValue::Array spaces;
  for (std::uint64_t id : discoverySpaces_) spaces.emplace_back(static_cast<std::int64_t>(id));
  std::uint64_t setTags = 0;
  std::uint64_t clearTags = 0;
  const auto result = copyWindows(connection_, 0, PlistValue(std::move(spaces)), kWindowsOptions,
                                  &setTags, &clearTags);
  if (!result || !result->array()) return {};
  std::set<std::uint32_t> windows;
  for (const PlistValue& value : *result->array()) {
    const auto number = value.integer<std::uint32_t>();
    // An unreadable entry discards the windows gathered so far, so the caller gets a full set or
    // an empty one.
    if (!number) return {};
    windows.insert(*number);
  }
  return windows;
}

// An empty result can mean a failed query, an unreadable id or no numbered Space; the caller
// cannot tell these apart.
std::vector<int> WindowSpaces::numbers(std::uint32_t window) const {
  const auto result = membership_(connection_, kAllSpacesMask,
                                  PlistValue(PlistValue::Array{PlistValue(window)}));
  if (!result || !result->array()) return {};
  std::vector<int> numbers;
  for (const PlistValue& value : *result->array()) {
    const auto id = value.integer<std::uint64_t>();
    if (!id) return {};
    if (auto it = indices_.find(*id); it != indices_.end()) numbers.push_back(it->second);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace tarnwick
