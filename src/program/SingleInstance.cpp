#include "program/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace tarnwick {

namespace {

constexpr char kComeForward[] = "come forward\n";
constexpr char kCameForward[] = "came forward\n";

// Long enough for a request line; a peer that sends more is not one of ours.
constexpr qint64 kLongestRequest = 64;

}  // namespace

QString SingleInstance::socketPath(const std::filesystem::path& lockFile) {
  // Named by the lock's path: each home has a program of its own. Short, since socket paths are.
  const QByteArray home = QCryptographicHash::hash(QByteArray::fromStdString(lockFile.string()),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) return {};
  return folder + "/tarnwick-" + QString::fromLatin1(home);
}

SingleInstance::SingleInstance(const std::filesystem::path& lockFile)
    : lock_(std::make_unique<QLockFile>(QString::fromStdString(lockFile.string()))),
      socket_(socketPath(lockFile)) {
  QDir().mkpath(QString::fromStdString(lockFile.parent_path().string()));
  // Held for as long as the program runs, never taken over for its age.
  lock_->setStaleLockTime(0);
  // A lock whose program is gone (its process ID reused meanwhile, say) is taken over; the
  // removal fails while a running program holds it.
  if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError &&
      lock_->removeStaleLockFile()) {
    lock_->tryLock(0);
  }
  if (isFirst()) listen();
}

bool SingleInstance::isFirst() const { return lock_->isLocked(); }

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

void SingleInstance::listen() {
  if (socket_.isEmpty()) return;
  // Left by a program that crashed: the lock says no program listens on it now.
  QLocalServer::removeServer(socket_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socket_)) {
    delete server_;
    server_ = nullptr;
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] { answer(); });
}

void SingleInstance::answer() {
  while (QLocalSocket* peer = server_->nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
      if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > kLongestRequest) peer->abort();
        return;
      }
      const QByteArray request = peer->readLine(kLongestRequest);
      if (request == kComeForward) {
        if (comeForward_) comeForward_();
        peer->write(kCameForward);
        peer->flush();
      }
      peer->disconnectFromServer();
    });
  }
}

bool SingleInstance::handOver(std::chrono::milliseconds timeout) const {
  if (socket_.isEmpty()) return false;
  const QDeadlineTimer deadline(timeout);
  QLocalSocket peer;
  // The running program may have taken the lock a moment ago and not be listening yet.
  while (true) {
    peer.connectToServer(socket_);
    if (peer.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  peer.write(kComeForward);
  if (!peer.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  while (!peer.canReadLine()) {
    if (deadline.hasExpired() || !peer.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      return false;
    }
  }
  return peer.readLine(kLongestRequest) == kCameForward;
}

}  // namespace tarnwick
