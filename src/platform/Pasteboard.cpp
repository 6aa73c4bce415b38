/*
 * Takes a snapshot through the class's own reads: types first, then data, only when the item types
 * are known and the request wants it.
 */
#include "platform/Pasteboard.h"

#include <algorithm>

namespace tarnwick {

PasteboardSnapshot Pasteboard::snapshot(const PasteboardSnapshotRequest& request) const {
  PasteboardSnapshot taken;
  taken.types = types();
  taken.itemTypes = itemTypes();
  if (!taken.itemTypes || (request.wantsData && !request.wantsData(taken))) return taken;
  taken.items.reserve(taken.itemTypes->size());
  for (std::size_t i = 0; i < taken.itemTypes->size(); ++i) {
    const auto& offered = (*taken.itemTypes)[i];
    PasteboardItem item;
    for (const std::string& type : request.dataTypes) {
      if (std::find(offered.begin(), offered.end(), type) == offered.end()) continue;
      // Data may be gone since the types were read; the format is then left out, but the item is
      // still pushed so that indexes match `itemTypes`.
      if (auto data = this->data(i, type)) item.formats.emplace_back(type, std::move(*data));
    }
    taken.items.push_back(std::move(item));
  }
  return taken;
}

}  // namespace tarnwick
