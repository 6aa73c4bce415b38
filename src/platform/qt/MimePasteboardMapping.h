#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pasteboard.h"

class QMimeData;

namespace tarnwick {

// How the pasteboard's types meet the MIME types of the Linux desktop's clipboard
// (docs/clipboard.md). The clipboard holds one set of formats; a list of several URLs stands
// for as many pasteboard items.
namespace MimePasteboardMapping {

// The password managers' hint that a copy is a secret, and the value that says so.
inline constexpr std::string_view passwordHintFormat = "x-kde-passwordManagerHint";
inline constexpr std::string_view passwordHintSecret = "secret";
// What the hint becomes on the pasteboard.
inline constexpr std::string_view concealedType = "org.nspasteboard.ConcealedType";

// The types on the clipboard as a whole: the concealed marker when the hint says "secret".
std::vector<std::string> boardTypes(const QMimeData& mime);

// The pasteboard items the clipboard's formats make, each with its types.
std::vector<std::vector<std::string>> itemTypes(const QMimeData& mime);

// One item's data for one type; none when that item does not offer it.
std::optional<Data> data(const QMimeData& mime, std::size_t item, std::string_view type);

// The pasteboard's types and the data asked for, as `Pasteboard::snapshot` gives them.
PasteboardSnapshot snapshot(const QMimeData& mime, const PasteboardSnapshotRequest& request);

// The clipboard formats that stand for these items.
std::unique_ptr<QMimeData> mimeData(const std::vector<PasteboardItem>& items);

}  // namespace MimePasteboardMapping
}  // namespace tarnwick
