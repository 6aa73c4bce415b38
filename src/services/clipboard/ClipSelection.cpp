/*
 * Stores a changed value before notifying, so observers that read it back see the new state.
 */
#include "services/clipboard/ClipSelection.h"

namespace tarnwick {

void ClipSelection::setQuery(std::string query) {
  if (query == query_) return;
  query_ = std::move(query);
  changed_.notify();
}

void ClipSelection::setID(std::optional<std::int64_t> id) {
  // Two empty optionals compare equal, so clearing twice notifies once.
  if (id == id_) return;
  id_ = id;
  changed_.notify();
}

void ClipSelection::setNotice(std::optional<std::string> notice) {
  if (notice == notice_) return;
  notice_ = std::move(notice);
  changed_.notify();
}

}  // namespace tarnwick
