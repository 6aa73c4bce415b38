#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace tarnwick {

// One program per home: two programs on one settings file would each write back their own
// record and undo the other's changes. The first start holds a lock file beside the settings and
// listens on a socket in the user's runtime folder (which only the user can enter); a later start
// finds the lock taken, asks the running program to come forward, and ends.
class SingleInstance final : public QObject {
 public:
  // Takes the lock `lockFile` if no running program holds it; one left by a program that
  // crashed is taken over.
  explicit SingleInstance(const std::filesystem::path& lockFile);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Whether this is the one program for the home.
  bool isFirst() const;

  // For a later start: asks the running program to bring its windows forward, and waits for it to
  // answer, at most `timeout`. False when it could not be reached.
  bool handOver(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // For the first start: `comeForward` runs on the main thread each time a later start hands
  // over to it.
  void onHandOver(std::function<void()> comeForward) { comeForward_ = std::move(comeForward); }

  // The socket a program with this lock file listens on.
  static QString socketPath(const std::filesystem::path& lockFile);

 private:
  void listen();
  void answer();

  std::unique_ptr<QLockFile> lock_;
  QString socket_;
  QLocalServer* server_ = nullptr;  // a child of this object
  std::function<void()> comeForward_;
};

}  // namespace tarnwick
