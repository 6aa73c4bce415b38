/*
 * Gathers picture jobs, runs them in batches on background workers and hands the results back by
 * batch number. A first request posts one start; start sends only the work away and files owners
 * and answers in waiting_, where deliver finds them again. Apart from that path, scaled and keep
 * serve a bounded store of finished pictures.
 */
#include "views/switcher/ThumbnailScaler.h"

#include <QObject>
#include <QThread>
#include <algorithm>
#include <utility>

namespace tarnwick {

ThumbnailScaler::ThumbnailScaler(Scheduler& scheduler) : scheduler_(scheduler) {}

void ThumbnailScaler::request(QObject* owner, Work work, Done done) {
  pending_.push_back({owner, std::move(work), std::move(done)});
  if (scheduled_) return;
  scheduled_ = true;
  scheduler_.main().post(lifetime_.guard([this] { start(); }));
}

void ThumbnailScaler::start() {
  // Cleared first, so that a later request posts a new start.
  scheduled_ = false;
  if (pending_.empty()) return;
  // A few batches, one per worker. Only the work travels; who waits for it stays here.
  const std::size_t workers = std::clamp<std::size_t>(static_cast<std::size_t>(QThread::idealThreadCount()), 1, 4);
  // Rounded up: 10 jobs for 4 workers give a size of 3 and batches of 3, 3, 3 and 1.
  const std::size_t size = (pending_.size() + workers - 1) / workers;
  for (std::size_t first = 0; first < pending_.size(); first += size) {
    const std::size_t end = std::min(first + size, pending_.size());
    const std::uint64_t batch = nextBatch_++;
    std::vector<Work> work;
    Answers& answers = waiting_[batch];
    for (std::size_t i = first; i < end; ++i) {
      work.push_back(std::move(pending_[i].work));
      answers.emplace_back(std::move(pending_[i].owner), std::move(pending_[i].done));
    }
    scheduler_.background().post([work = std::move(work), batch, &main = scheduler_.main(),
                                  guard = lifetime_.guard([this](std::uint64_t done, std::vector<QImage> pictures) {
                                    deliver(done, std::move(pictures));
                                  })]() mutable {
      std::vector<QImage> pictures;
      pictures.reserve(work.size());
      for (Work& job : work) pictures.push_back(job());
      work.clear();  // what the work captured goes here, off the main thread
      main.post([guard, batch, pictures = std::move(pictures)]() mutable { guard(batch, std::move(pictures)); });
    });
  }
  pending_.clear();
}

const ThumbnailScaler::Scaled* ThumbnailScaler::scaled(const Key& key) const {
  const auto found = kept_.find(key);
  return found == kept_.end() ? nullptr : &found->second;
}

void ThumbnailScaler::keep(const Key& key, const SharedBitmap& source, QPixmap picture) {
  // A few panels' worth; forgotten wholesale beyond that, as windows come and go.
  constexpr std::size_t kMostKept = 128;
  // Only a new key can empty a full store; a known key just has its picture replaced.
  if (kept_.size() >= kMostKept && !kept_.contains(key)) kept_.clear();
  kept_[key] = {source, std::move(picture)};
}

void ThumbnailScaler::deliver(std::uint64_t batch, std::vector<QImage> pictures) {
  const auto found = waiting_.find(batch);
  if (found == waiting_.end()) return;
  Answers answers = std::move(found->second);
  // Taken out before any answer runs, so an answer may make new requests freely.
  waiting_.erase(found);
  for (std::size_t i = 0; i < answers.size() && i < pictures.size(); ++i) {
    auto& [owner, done] = answers[i];
    // Checked right before each call, since an earlier answer may have destroyed a later owner.
    if (owner) done(std::move(pictures[i]));
  }
}

}  // namespace tarnwick
