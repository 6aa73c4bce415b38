#include "views/switcher/ThumbnailScaler.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <memory>

namespace tarnwick {

ThumbnailScaler::ThumbnailScaler(QObject* parent) : QObject(parent) {}

void ThumbnailScaler::request(QObject* owner, Work work, Done done) {
  pending_.push_back({owner, std::move(work), std::move(done)});
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

void ThumbnailScaler::start() {
  scheduled_ = false;
  if (pending_.empty()) return;
  const std::size_t batches = std::clamp<std::size_t>(static_cast<std::size_t>(QThread::idealThreadCount()), 1, 4);
  const std::size_t size = (pending_.size() + batches - 1) / batches;
  for (std::size_t first = 0; first < pending_.size(); first += size) {
    // The batch's work and its owners travel together; the owners are read on the main thread only.
    auto batch = std::make_shared<std::vector<Job>>(
        std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(first)),
        std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(std::min(first + size, pending_.size()))));
    QThreadPool::globalInstance()->start([batch] {
      auto pictures = std::make_shared<std::vector<QImage>>();
      pictures->reserve(batch->size());
      for (const Job& job : *batch) pictures->push_back(job.work());
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [batch, pictures] {
            for (std::size_t i = 0; i < batch->size(); ++i) {
              Job& job = (*batch)[i];
              if (job.owner) job.done(std::move((*pictures)[i]));
            }
          },
          Qt::QueuedConnection);
    });
  }
  pending_.clear();
}

}  // namespace tarnwick
