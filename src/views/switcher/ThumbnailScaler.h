#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace tarnwick {

// Scales large thumbnails on worker threads for the cards of one overlay. Requests made while a
// panel paints are gathered and started together on the next turn of the event loop, a few
// batches at once, and each result is handed back on the main thread to the card that asked,
// unless the card has gone meanwhile. Main thread only.
class ThumbnailScaler : public QObject {
 public:
  // Makes the picture; runs on a worker thread, so it may use only what it captured.
  using Work = std::function<QImage()>;
  // Takes the picture on the main thread.
  using Done = std::function<void(QImage)>;

  explicit ThumbnailScaler(QObject* parent = nullptr);

  // `done` runs only while `owner` exists.
  void request(QObject* owner, Work work, Done done);

 private:
  struct Job {
    QPointer<QObject> owner;
    Work work;
    Done done;
  };
  void start();

  std::vector<Job> pending_;
  bool scheduled_ = false;
};

}  // namespace tarnwick
