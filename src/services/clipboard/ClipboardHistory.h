#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/clipboard/ClipboardEntry.h"
#include "models/clipboard/ClipboardItem.h"
#include "models/clipboard/ClipboardPayload.h"
#include "models/clipboard/ClipboardSearch.h"
#include "platform/Platform.h"
#include "platform/runtime/HandlerList.h"
#include "platform/runtime/Lifetime.h"
#include "services/clipboard/ClipboardPasteboard.h"

namespace tarnwick {

class ClipboardDatabase;

// The clipboard history's engine. While capture is on it polls the pasteboard's change count
// every 0.5 s and, after each change, reads the copy on its queue, filters it and saves it in
// the database; it publishes the stored list for the picker and the settings page, and offers
// pin, delete, clear and restore. Every database call and pasteboard read runs on the queue
// "app.tarnwick.clipboard"; everything else, and every call, on the main thread.
//
// The database file is opened at the first operation (or at once when it already exists) and
// opened again at the next operation after a failure. A file that is no database of this form,
// or that SQLite finds damaged at any time, is never deleted or written over: it is renamed
// beside itself under a dated name, a new one starts with the rows SQLite still returns of it,
// and `notice` says so once. Any other failure shows in `error`, and the next operation tries
// again; a read the disk failed is such a failure, never damage.
class ClipboardHistory {
 public:
  static constexpr std::string_view queueLabel = "app.tarnwick.clipboard";
  static constexpr std::string_view updateFailedMessage =
      "Couldn\u2019t update clipboard history on this Mac.";
  static constexpr std::string_view copyFailedMessage = "Couldn\u2019t copy this item.";
  static constexpr std::string_view noPlainTextMessage = "This item has no plain-text version.";
  // The folder named after the program when it runs without a bundle identifier.
  static constexpr std::string_view fallbackBundleIdentifier = "app.tarnwick.mac";

  // Reads and writes `platform.pasteboard`. `file` is the database's location; none means
  // "Clipboard/history.sqlite" in the program's folder (named by its bundle identifier) in the
  // application-support folder. Capture starts off, with the default options.
  explicit ClipboardHistory(Platform platform,
                            std::optional<std::filesystem::path> file = std::nullopt);
  ~ClipboardHistory();
  ClipboardHistory(const ClipboardHistory&) = delete;
  ClipboardHistory& operator=(const ClipboardHistory&) = delete;

  // --- Published state; every change is told to the observers ---
  // The stored rows, pinned first, then most recent first.
  const std::vector<ClipboardEntry>& entries() const { return entries_; }
  // The message of the last failed database operation; cleared by the next good one.
  const std::optional<std::string>& error() const { return error_; }
  // Says where an unreadable or damaged history file was kept when a new one started, for as long
  // as the program runs: the settings page shows it whole, with the kept file's name.
  const std::optional<std::string>& notice() const { return notice_; }
  // The notice for the picker's footer, once: a footer notice goes with the next keystroke, and
  // shown once there is enough.
  std::optional<std::string> takeNotice();
  // The system denies this program the pasteboard.
  bool pasteboardDenied() const { return pasteboardDenied_; }
  // Capture is running.
  bool monitoring() const { return monitoring_; }
  Subscription onChange(std::function<void()> handler) { return changed_.add(std::move(handler)); }
  // The indices of the entries that match every word of the query (ClipboardEntry::matches),
  // in their order. Searching the same entries again is cheap: their fields are folded once.
  std::vector<std::size_t> matching(std::string_view query) {
    return search_.matching(entries_, query);
  }

  const ClipboardOptions& options() const { return options_; }
  // None when there is no application-support folder to keep it in.
  const std::optional<std::filesystem::path>& file() const { return file_; }

  // Applies the settings: trims at a new limit, and starts, stops or restarts capture (which
  // runs when the options enable it and the behaviours are not paused).
  void configure(const ClipboardOptions& options, bool paused);

  void pin(const ClipboardEntry& entry);     // toggles the pin
  void remove(const ClipboardEntry& entry);  // deletes the entry
  // Deletes the unpinned entries, or all of them, and the files that damaged histories were kept
  // as (they hold old copies too).
  void clear(bool includingPinned);

  // The failure's message, or none on success.
  using RestoreCompletion = std::function<void(std::optional<std::string> failure)>;
  // Puts the entry back on the pasteboard (whole, or its plain text only) once its payload has
  // loaded, and makes it the most recent of its group. When `stillSelected` answers false by
  // then, nothing is written and `completion` is never called. A failure writes nothing and is
  // reported to `completion` only: it belongs to the showing that asked.
  void restore(const ClipboardEntry& entry, bool plain, std::function<bool()> stillSelected,
               RestoreCompletion completion);

 private:
  struct Core;
  using Operation = std::function<void(ClipboardDatabase&)>;

  // Runs the operation on the queue, then lists; `removesSetAsideFiles` removes the files that
  // damaged histories were kept as, too.
  void refresh(Operation operation, bool removesSetAsideFiles = false);
  void publishList(std::optional<std::vector<ClipboardEntry>> listed);
  void poll(std::optional<std::string> frontApp);
  void captured(std::uint64_t generation, std::optional<ClipboardPasteboard::Capture> capture);
  void activated(const std::optional<std::string>& bundleIdentifier);
  void finishRestore(std::int64_t id, bool plain, const std::optional<ClipboardPayload>& payload,
                     const RestoreCompletion& completion);
  std::optional<std::string> frontBundleIdentifier();
  static std::string setAsideNotice(const std::string& keptName);
  void keptAside(const std::string& keptName);
  bool fileExists() const;
  void stopCapture();

  Platform platform_;
  std::optional<std::filesystem::path> file_;
  std::shared_ptr<Core> core_;  // the only owner; queue work holds it weakly

  std::vector<ClipboardEntry> entries_;
  std::optional<std::string> error_;
  std::optional<std::string> notice_;
  bool noticeTaken_ = false;  // by the picker
  bool pasteboardDenied_ = false;
  bool monitoring_ = false;
  ClipboardOptions options_;
  std::int64_t lastChange_ = 0;
  bool reading_ = false;
  std::uint64_t generation_ = 0;
  std::optional<std::string> lastFrontApp_;
  TaskHandle timer_;
  Subscription activationObserver_;
  ClipboardSearch search_;
  HandlerList<> changed_;
  // Main-queue work of this history checks it. Last.
  Lifetime lifetime_;
};

}  // namespace tarnwick
