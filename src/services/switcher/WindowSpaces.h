#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/WindowServer.h"

namespace tarnwick {

// The Spaces of every display at one moment, from the window server's Spaces functions: which
// windows lie on desktops not shown or in full-screen Spaces (the discovery windows), which
// numbered Spaces a window is on, and what kind of Space a number names. Spaces are numbered
// from 1 across all displays in the server's order, full-screen Spaces included.
//
// Made once per window-list load and not kept; used on that load's thread only.
class WindowSpaces {
 public:
  static constexpr std::int64_t kDesktopType = 0;
  static constexpr std::int64_t kFullScreenType = 4;

  // None when a function is missing, the display list cannot be read, or fewer than two Spaces
  // get a number.
  static std::optional<WindowSpaces> make(WindowServer& server);

  // The numbers of the windows on the discovery Spaces; empty without such Spaces or when the
  // window function is missing or gives no list.
  std::set<std::uint32_t> discoveryWindows() const;
  // The numbers of the Spaces the window is on, ascending; ids the numbering does not know are
  // left out.
  std::vector<int> numbers(std::uint32_t window) const;
  bool isFullScreenSpace(int number) const { return fullScreenNumbers_.count(number) != 0; }
  bool isDiscoverySpace(int number) const { return discoveryNumbers_.count(number) != 0; }

  using Numbering = std::map<std::uint64_t, int>;
  // Every Space id of the display list with its number.
  static Numbering numbering(const PlistValue::Array& displays);
  // The desktops of displays with a readable current Space that no display shows now.
  static std::set<std::uint64_t> desktopsToDiscover(const PlistValue::Array& displays);

 private:
  WindowSpaces(WindowServer& server, std::int32_t connection,
               WindowServer::CopySpacesForWindows membership, Numbering indices,
               std::set<std::uint64_t> fullScreenSpaces, std::set<std::uint64_t> discoverySpaces);

  WindowServer* server_;
  std::int32_t connection_;
  WindowServer::CopySpacesForWindows membership_;
  Numbering indices_;
  std::set<std::uint64_t> discoverySpaces_;
  std::set<int> fullScreenNumbers_;
  std::set<int> discoveryNumbers_;
};

}  // namespace tarnwick
