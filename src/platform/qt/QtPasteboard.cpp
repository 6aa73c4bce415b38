/*
 * Serves the pasteboard from Qt's clipboard, which is touched on the main thread only: calls from
 * other threads are handed over and waited for. The change count is atomic and can be read without
 * that hop. It goes up for changes made elsewhere, through the clipboard's signal, and for
 * replacing or clearing here, where the signal is held off by a flag and the count is raised by
 * hand. The translation of formats is left to MimePasteboardMapping.
 */
#include "platform/qt/QtPasteboard.h"

#include <QClipboard>
#include <QMimeData>

#include <algorithm>

#include "platform/qt/MimePasteboardMapping.h"
#include "platform/runtime/MainThreadHop.h"

namespace tarnwick {

QtPasteboard::QtPasteboard(Scheduler& scheduler, QClipboard& clipboard)
    : scheduler_(scheduler), clipboard_(clipboard) {
  connect(&clipboard_, &QClipboard::dataChanged, this, [this] { clipboardChanged(); });
}

QtPasteboard::~QtPasteboard() = default;

// Runs `work` directly on the main thread, since waiting there for itself would never end. From
// elsewhere it hops, and `cancelled` is the answer when the hop brings back no result. The work
// captures the caller's arguments by reference, which relies on the caller waiting.
template <typename Work, typename Result>
Result QtPasteboard::onMain(Work work, Result cancelled) const {
  if (scheduler_.isMainThread()) return work();
  auto result = runOnMainAndWait(scheduler_, [&]() -> Result { return work(); });
  return result ? std::move(*result) : std::move(cancelled);
}

void QtPasteboard::clipboardChanged() {
  // Its own changes are counted where it makes them. Some platforms report a change late, so
  // the contents it put there are recognised too.
  if (changingItself_) return;
  // The pointer is only compared, never followed, and only while this program still owns the
  // clipboard.
  if (written_ && clipboard_.ownsClipboard() && clipboard_.mimeData() == written_) return;
  // Forgotten once other contents are there, so that a later object at the same address is not
  // taken for ours.
  written_ = nullptr;
  changeCount_.fetch_add(1, std::memory_order_acq_rel);
}

// The acquire pairs with the release in the increments.
std::int64_t QtPasteboard::changeCount() const { return changeCount_.load(std::memory_order_acquire); }

PasteboardAccessBehavior QtPasteboard::accessBehavior() const { return PasteboardAccessBehavior::systemDefault; }

std::vector<std::string> QtPasteboard::types() const {
  return onMain(
      [this] {
        const QMimeData* mime = clipboard_.mimeData();
        if (!mime) return std::vector<std::string>{};
        std::vector<std::string> all = MimePasteboardMapping::boardTypes(*mime);
        for (const auto& item : MimePasteboardMapping::itemTypes(*mime)) {
          for (const auto& type : item) {
            // Keeps the order of first appearance, the concealed marker in front.
            if (std::find(all.begin(), all.end(), type) == all.end()) all.push_back(type);
          }
        }
        return all;
      },
      std::vector<std::string>{});
}

std::optional<std::vector<std::vector<std::string>>> QtPasteboard::itemTypes() const {
  return onMain(
      [this]() -> std::optional<std::vector<std::vector<std::string>>> {
        const QMimeData* mime = clipboard_.mimeData();
        // An empty list says that the clipboard holds nothing; none is kept for a call that was
        // cancelled.
        if (!mime) return std::vector<std::vector<std::string>>{};
        return MimePasteboardMapping::itemTypes(*mime);
      },
      std::optional<std::vector<std::vector<std::string>>>{});
}

std::optional<Data> QtPasteboard::data(std::size_t item, std::string_view type) const {
  return onMain(
      [&]() -> std::optional<Data> {
        const QMimeData* mime = clipboard_.mimeData();
        if (!mime) return std::nullopt;
        return MimePasteboardMapping::data(*mime, item, type);
      },
      std::optional<Data>{});
}

bool QtPasteboard::replaceContents(const std::vector<PasteboardItem>& items) {
  return onMain(
      [&] {
        auto mime = MimePasteboardMapping::mimeData(items);
        // Noted before ownership passes to the clipboard. The flag covers a signal sent during
        // setMimeData, this pointer one that arrives later.
        written_ = mime.get();
        changingItself_ = true;
        clipboard_.setMimeData(mime.release());  // the clipboard takes it, in place of what it held
        changingItself_ = false;
        changeCount_.fetch_add(1, std::memory_order_acq_rel);
        return true;
      },
      false);
}

PasteboardSnapshot QtPasteboard::snapshot(const PasteboardSnapshotRequest& request) const {
  return onMain(
      [&]() -> PasteboardSnapshot {
        const QMimeData* mime = clipboard_.mimeData();
        // The item types are set but empty here, unlike in the cancelled snapshot below, where
        // they are unset.
        if (!mime) return PasteboardSnapshot{.itemTypes = std::vector<std::vector<std::string>>{}};
        return MimePasteboardMapping::snapshot(*mime, request);
      },
      PasteboardSnapshot{});
}

void QtPasteboard::clearContents() {
  onMain(
      [this] {
        changingItself_ = true;
        clipboard_.clear();
        changingItself_ = false;
        // Nothing written here is on the clipboard any more, so there is nothing left to
        // recognise.
        written_ = nullptr;
        changeCount_.fetch_add(1, std::memory_order_acq_rel);
        // Only gives onMain a result type to work with; the value is dropped.
        return true;
      },
      false);
}

// Makes one item with one format. A type that the mapping does not know leaves the clipboard
// without any format for it.
bool QtPasteboard::setString(std::string_view text, std::string_view type) {
  return writeObjects({PasteboardItem{{{std::string(type), Data(text.begin(), text.end())}}}});
}

// Puts the items in place of the clipboard's contents as replaceContents does, but leaves the
// change count as it is; after clearContents, the clearing has already raised it.
bool QtPasteboard::writeObjects(const std::vector<PasteboardItem>& items) {
  return onMain(
      [&] {
        auto mime = MimePasteboardMapping::mimeData(items);
        written_ = mime.get();
        changingItself_ = true;
        clipboard_.setMimeData(mime.release());  // the clipboard takes it
        changingItself_ = false;
        return true;
      },
      false);
}

}  // namespace tarnwick
