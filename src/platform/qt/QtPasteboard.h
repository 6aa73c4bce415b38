#pragma once

#include <QObject>
#include <atomic>

#include "platform/Pasteboard.h"
#include "platform/runtime/Scheduler.h"

class QClipboard;
class QMimeData;

namespace tarnwick {

// The desktop's real clipboard as the pasteboard (types mapped as MimePasteboardMapping says).
// Qt's clipboard lives on the main thread: calls from a queue run there and wait for it, and
// give nothing when the scheduler is shutting down. The change count rises with every change
// Qt reports, from any program, and with this pasteboard's own clearing.
class QtPasteboard final : public QObject, public Pasteboard {
 public:
  // `clipboard` is the application's (QGuiApplication::clipboard()); it must outlive this.
  QtPasteboard(Scheduler& scheduler, QClipboard& clipboard);
  ~QtPasteboard() override;

  std::int64_t changeCount() const override;
  // This desktop asks nobody: reading is always allowed.
  PasteboardAccessBehavior accessBehavior() const override;
  std::vector<std::string> types() const override;
  std::optional<std::vector<std::vector<std::string>>> itemTypes() const override;
  std::optional<Data> data(std::size_t item, std::string_view type) const override;
  // One visit to the main thread for the whole read.
  PasteboardSnapshot snapshot(const PasteboardSnapshotRequest& request) const override;
  // One change of the clipboard; false, changing nothing, once the scheduler is shutting down.
  bool replaceContents(const std::vector<PasteboardItem>& items) override;
  void clearContents() override;
  bool setString(std::string_view text, std::string_view type) override;
  bool writeObjects(const std::vector<PasteboardItem>& items) override;

 private:
  // Runs `work` with the clipboard on the main thread; `cancelled` when that cannot be.
  template <typename Work, typename Result>
  Result onMain(Work work, Result cancelled) const;
  void clipboardChanged();

  Scheduler& scheduler_;
  QClipboard& clipboard_;
  std::atomic<std::int64_t> changeCount_{0};
  bool changingItself_ = false;         // main thread only
  const QMimeData* written_ = nullptr;  // what this pasteboard last put there; main thread only
};

}  // namespace tarnwick
