/*
 * Turns what is on a pasteboard into a capture to store, and puts a stored payload back on one.
 * Reading is all or nothing: an ignored type, an excluded source or an item without usable data
 * gives no capture rather than a partial one. The caller passes the change count it acts on, and
 * the read is checked against it at both ends. Writing gathers its content before it clears the
 * board, so a payload with nothing to write leaves the board as it was.
 */
#include "services/ClipboardPasteboard.h"

#include <algorithm>

#include "models/Utf8.h"

namespace tarnwick {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool anyIgnored(const std::vector<std::string>& types) {
  return std::any_of(types.begin(), types.end(), [](const std::string& t) { return ClipboardPayload::isIgnored(t); });
}

}  // namespace

std::optional<ClipboardPasteboard::Capture> ClipboardPasteboard::read(
    const Pasteboard& board, std::int64_t change, const std::optional<std::string>& frontApp,
    const std::vector<std::string>& excluded) {
  if (board.changeCount() != change) return std::nullopt;
  if (contains(excluded, frontApp.value_or(""))) return std::nullopt;
  if (anyIgnored(board.types())) return std::nullopt;
  const auto itemTypes = board.itemTypes();
  if (!itemTypes || itemTypes->empty() || itemTypes->size() > maxItems) return std::nullopt;
  if (std::any_of(itemTypes->begin(), itemTypes->end(), anyIgnored)) return std::nullopt;

  // One excluded marker on any item refuses the whole copy, so this pass ends before any content
  // is read. A marker that is missing, empty or not valid UTF-8 is skipped.
  std::vector<std::string> markers;
  for (std::size_t i = 0; i < itemTypes->size(); ++i) {
    const auto marker = board.data(i, ClipboardPayload::sourceType);
    if (!marker || marker->empty()) continue;
    std::string text(marker->begin(), marker->end());
    if (!isValidUtf8(text)) continue;
    markers.push_back(std::move(text));
    if (contains(excluded, markers.back())) return std::nullopt;
  }

  Capture capture;
  std::size_t total = 0;
  for (std::size_t i = 0; i < itemTypes->size(); ++i) {
    std::vector<ClipboardPayload::Format> formats;
    for (const std::string_view type : ClipboardPayload::supported) {
      if (!contains((*itemTypes)[i], type)) continue;
      auto data = board.data(i, type);
      if (!data || data->empty()) continue;
      // The sum runs over all items and formats, so two items of 60% of maxBytes each are refused
      // together. Exactly maxBytes still passes.
      total += data->size();
      if (total > maxBytes) return std::nullopt;
      formats.push_back({std::string(type), std::move(*data)});
    }
    if (formats.empty()) return std::nullopt;
    capture.payload.items.push_back(std::move(formats));
  }

  // A copy replaced while it was read is dropped rather than stored mixed.
  if (board.changeCount() != change) return std::nullopt;
  // The first usable marker, in item order, outranks the front application as the source.
  capture.source = markers.empty() ? frontApp.value_or("") : markers.front();
  return capture;
}

bool ClipboardPasteboard::write(const ClipboardPayload& payload, Pasteboard& board, bool plain) {
  if (plain) {
    const auto text = payload.plainText();
    if (!text) return false;
    board.clearContents();
    return board.setString(*text, PasteboardType::string);
  }
  if (payload.items.empty()) return false;
  std::vector<PasteboardItem> items;
  items.reserve(payload.items.size());
  for (const auto& item : payload.items) {
    PasteboardItem written;
    for (const auto& format : item) written.formats.emplace_back(format.type, format.data);
    items.push_back(std::move(written));
  }
  board.clearContents();
  return board.writeObjects(items);
}

}  // namespace tarnwick
