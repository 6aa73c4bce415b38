#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Scheduler.h"

class QObject;

namespace tarnwick {

// Scales large thumbnails in the background for the cards of one overlay. Requests made while a
// panel paints are gathered and started together on the next main-thread turn, in a few batches
// on the scheduler's background executor, and each result is handed back on the main thread to
// the card that asked, unless the card or the scaler has gone meanwhile. Work and results travel
// through the scheduler's executors, never through Qt's event queue. It also keeps the pictures
// made, by window and size, so that a panel opened again copies them instead of scaling anew.
// Main thread only.
class ThumbnailScaler {
 public:
  // Makes the picture; runs in the background, so it may use only what it captured.
  using Work = std::function<QImage()>;
  // Takes the picture on the main thread.
  using Done = std::function<void(QImage)>;

  explicit ThumbnailScaler(Scheduler& scheduler);
  ThumbnailScaler(const ThumbnailScaler&) = delete;
  ThumbnailScaler& operator=(const ThumbnailScaler&) = delete;

  // `done` runs only while `owner` exists.
  void request(QObject* owner, Work work, Done done);

  // A window's thumbnail as scaled to some pixel size, density and shape.
  using Key = std::tuple<std::uint32_t, int, int, qreal, qreal, qreal, qreal>;
  struct Scaled {
    std::weak_ptr<const Bitmap> source;  // the capture it was made of
    QPixmap picture;
    // Whether it was made of `bitmap` (a capture still held elsewhere).
    bool isOf(const SharedBitmap& bitmap) const { return bitmap && source.lock() == bitmap; }
  };
  // The last picture kept for that key, of whichever capture; null when none.
  const Scaled* scaled(const Key& key) const;
  void keep(const Key& key, const SharedBitmap& source, QPixmap picture);

 private:
  struct Job {
    QPointer<QObject> owner;
    Work work;
    Done done;
  };
  using Answers = std::vector<std::pair<QPointer<QObject>, Done>>;
  void start();
  void deliver(std::uint64_t batch, std::vector<QImage> pictures);

  Scheduler& scheduler_;
  std::vector<Job> pending_;
  std::map<std::uint64_t, Answers> waiting_;  // by batch, on the main thread only
  std::uint64_t nextBatch_ = 0;
  bool scheduled_ = false;
  std::map<Key, Scaled> kept_;
  // Tasks posted back to the main thread reach the scaler through it. Last member.
  Lifetime lifetime_;
};

}  // namespace tarnwick
