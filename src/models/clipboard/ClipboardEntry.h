#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Data.h"

namespace tarnwick {

// One listed entry of the clipboard history: a stored copy without its payload.
struct ClipboardEntry {
  std::int64_t id = 0;
  std::string title{};
  std::string kind{};     // "Files", "Image", "Link" or "Text"
  std::string source{};   // bundle identifier of the copying application, or empty
  std::string appName{};  // that application's display name, or empty
  bool pinned = false;
  std::optional<Data> thumbnail{};  // PNG

  // Whether every word of the query (split at white space) is found, ignoring letter case and
  // diacritics, in the title, the source, the application name or the kind. A query without
  // words matches every entry.
  bool matches(std::string_view query) const;

  friend bool operator==(const ClipboardEntry&, const ClipboardEntry&) = default;
};

}  // namespace tarnwick
