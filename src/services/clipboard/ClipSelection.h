#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/runtime/HandlerList.h"

namespace tarnwick {

// The three ways of choosing a clipboard-history entry.
enum class ClipboardChoice {
  copy,        // put the entry on the pasteboard
  paste,       // put it there and paste it into the application that was in front
  plainPaste,  // put only its plain text there and paste it
};

// The clipboard picker's state for one showing: the search text, the selected entry and a
// notice for the footer. Shared by the picker's keyboard handling and its view, which redraws
// on every change. Main thread only.
class ClipSelection {
 public:
  const std::string& query() const { return query_; }
  const std::optional<std::int64_t>& id() const { return id_; }
  const std::optional<std::string>& notice() const { return notice_; }

  // Each setter tells the observers when the value changed.
  void setQuery(std::string query);
  void setID(std::optional<std::int64_t> id);
  void setNotice(std::optional<std::string> notice);

  Subscription onChange(std::function<void()> handler) { return changed_.add(std::move(handler)); }

 private:
  std::string query_;
  std::optional<std::int64_t> id_;
  std::optional<std::string> notice_;
  HandlerList<> changed_;
};

}  // namespace tarnwick
