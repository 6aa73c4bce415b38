#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/clipboard/ClipboardPayload.h"
#include "platform/Pasteboard.h"

namespace tarnwick {

// Copies between the pasteboard and the clipboard history: which copies are taken and from
// whom, and putting an entry back.
namespace ClipboardPasteboard {

inline constexpr std::size_t maxItems = 256;
inline constexpr std::size_t maxBytes = std::size_t{8} << 20;

struct Capture {
  ClipboardPayload payload;
  std::string source;  // bundle identifier of the copying application, or empty
};

// The copy on the pasteboard, when it is still the one of change count `change` and it may be
// kept: neither the front application nor a source marker is in `excluded`, no marker type asks
// to skip it, it has 1 to 256 items each with some supported format, and its formats hold at
// most 8 MiB together. Its source is the first source marker, else the front application.
std::optional<Capture> read(const Pasteboard& board, std::int64_t change,
                            const std::optional<std::string>& frontApp,
                            const std::vector<std::string>& excluded);

// Puts the payload on the pasteboard: every item with its formats, or only its plain text.
// False, leaving the pasteboard as it was, when there is nothing to write or the write is
// refused.
bool write(const ClipboardPayload& payload, Pasteboard& board, bool plain);

}  // namespace ClipboardPasteboard
}  // namespace tarnwick
