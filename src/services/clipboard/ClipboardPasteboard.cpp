/*
 * Turns one pasteboard change into a payload fit to save, and puts a stored payload back. Reading
 * is all or nothing: a refused type, an excluded application, too much data or an item with
 * nothing usable drops the whole copy. The change count is compared before and after the snapshot,
 * so a result belongs to the change the caller asked for.
 */
#include "services/clipboard/ClipboardPasteboard.h"

#include <algorithm>

#include "platform/Utf8Bytes.h"

namespace tarnwick {

namespace {

bool listsApp(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool anyIgnored(const std::vector<std::string>& types) {
  return std::any_of(types.begin(), types.end(),
                     [](const std::string& t) { return ClipboardPayload::isIgnored(t); });
}

}  // namespace

std::optional<ClipboardPasteboard::Capture> ClipboardPasteboard::read(
    const Pasteboard& board, std::int64_t change, const std::optional<std::string>& frontApp,
    const std::vector<std::string>& excluded) {
  if (board.changeCount() != change) return std::nullopt;
  if (listsApp(excluded, frontApp.value_or(""))) return std::nullopt;

  // Copies that ask to be skipped, or that could never be kept, are not read at all.
  const auto refused = [](const PasteboardSnapshot& taken) {
    return anyIgnored(taken.types) || !taken.itemTypes || taken.itemTypes->empty() ||
           taken.itemTypes->size() > maxItems ||
           std::any_of(taken.itemTypes->begin(), taken.itemTypes->end(), anyIgnored);
  };
  PasteboardSnapshotRequest request;
  request.dataTypes.assign(ClipboardPayload::supported.begin(), ClipboardPayload::supported.end());
  request.dataTypes.emplace_back(ClipboardPayload::sourceType);
  request.wantsData = [&](const PasteboardSnapshot& taken) { return !refused(taken); };
  PasteboardSnapshot taken = board.snapshot(request);
  // Testing `refused` first also ensures that `itemTypes` is there before its size is read. Types
  // listed for three items but data for only two drops the copy.
  if (refused(taken) || taken.items.size() != taken.itemTypes->size()) return std::nullopt;

  std::vector<std::string> markers;
  Capture capture;
  std::size_t total = 0;
  for (PasteboardItem& item : taken.items) {
    std::vector<ClipboardPayload::Format> formats;
    for (auto& [type, data] : item.formats) {
      if (type == ClipboardPayload::sourceType) {
        std::string text(data.begin(), data.end());
        // An unusable source marker is skipped alone; the item's other formats still count.
        if (text.empty() || !isValidUtf8(text)) continue;
        // The marker can name an excluded application even when another one was in front.
        if (listsApp(excluded, text)) return std::nullopt;
        markers.push_back(std::move(text));
        continue;
      }
      if (data.empty()) continue;
      // The sum runs across all items and leaves out source markers; a total of exactly `maxBytes`
      // is still kept.
      total += data.size();
      if (total > maxBytes) return std::nullopt;
      formats.push_back({std::move(type), std::move(data)});
    }
    if (formats.empty()) return std::nullopt;
    capture.payload.items.push_back(std::move(formats));
  }

  // A copy replaced while it was read is dropped rather than stored mixed.
  if (board.changeCount() != change) return std::nullopt;
  // The first marker found, in item order, wins over the front application.
  capture.source = markers.empty() ? frontApp.value_or("") : markers.front();
  return capture;
}

bool ClipboardPasteboard::write(const ClipboardPayload& payload, Pasteboard& board, bool plain) {
  // Plain text goes out as a single item, however many the payload has; without any, the
  // pasteboard stays untouched.
  if (plain) {
    const auto text = payload.plainText();
    if (!text) return false;
    return board.replaceContents({PasteboardItem{
        {{std::string(PasteboardType::string), Data(text->begin(), text->end())}}}});
  }
  if (payload.items.empty()) return false;
  std::vector<PasteboardItem> items;
  items.reserve(payload.items.size());
  for (const auto& item : payload.items) {
    PasteboardItem written;
    for (const auto& format : item) written.formats.emplace_back(format.type, format.data);
    items.push_back(std::move(written));
  }
  // As one change: a refused write must not cost the user what they had copied.
  return board.replaceContents(items);
}

}  // namespace tarnwick
