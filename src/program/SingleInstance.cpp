#include "program/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace tarnwick {

namespace {

constexpr char kComeForward[] = "come forward\n";
constexpr char kCameForward[] = "came forward\n";

// Long enough for a request line; a peer that sends more is not one of ours.
constexpr qint64 kLongestRequest = 64;

// The runtime folder's names for a settings file: each home has a program of its own, however
// its folder is reached. Short, since socket paths are.
std::string runtimeName(const std::filesystem::path& settingsFile) {
  std::error_code ignored;
  std::filesystem::path path = std::filesystem::weakly_canonical(settingsFile, ignored);
  if (path.empty()) path = settingsFile;
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(path.string()), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  return "tarnwick-" + hash.toStdString();
}

// The socket is bound and reached here, by the path's own bytes, rather than named through Qt,
// whose names are strings: a runtime folder whose name is not UTF-8 would be another folder.
bool addressOf(const std::filesystem::path& socket, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (socket.empty() || socket.native().size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socket.c_str(), socket.native().size());
  return true;
}

// Beyond the peers held, connections wait in the system's queue until the program takes them.
constexpr int kWaitingConnections = 50;

// A listening socket at `socket`, the user's alone as its folder is; -1 when there is none.
int listenAt(const std::filesystem::path& socket) {
  sockaddr_un address{};
  if (!addressOf(socket, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Left by a program that ended without closing it: the lock says none listens on it now.
  ::unlink(socket.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(socket.c_str(), 0600) != 0 || ::listen(fd, kWaitingConnections) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A connection to the program listening at `socket`; -1 when none listens there, or its queue of
// connections is full.
int connectTo(const std::filesystem::path& socket) {
  sockaddr_un address{};
  if (!addressOf(socket, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::filesystem::path SingleInstance::homeLockPath(const std::filesystem::path& settingsFile) {
  return std::filesystem::path(settingsFile).replace_extension(".lock");
}

std::filesystem::path SingleInstance::runtimeLockPath(const std::filesystem::path& settingsFile,
                                                      const std::filesystem::path& runtimeFolder) {
  return runtimeFolder / (runtimeName(settingsFile) + ".lock");
}

std::filesystem::path SingleInstance::socketPath(const std::filesystem::path& settingsFile,
                                                 const std::filesystem::path& runtimeFolder) {
  if (runtimeFolder.empty()) return {};
  return runtimeFolder / runtimeName(settingsFile);
}

SingleInstance::SingleInstance(const std::filesystem::path& settingsFile,
                               const std::filesystem::path& runtimeFolder)
    : socket_(socketPath(settingsFile, runtimeFolder)) {
  if (!runtimeFolder.empty()) {
    runtimeLock_ = std::make_unique<LockFile>(runtimeLockPath(settingsFile, runtimeFolder));
    if (runtimeLock_->state() == LockFile::State::heldByAnother) {
      standing_ = Standing::handOver;
      return;
    }
    if (runtimeLock_->state() == LockFile::State::unknown) {
      cannotTell(*runtimeLock_);
      return;
    }
  }
  homeLock_ = std::make_unique<LockFile>(homeLockPath(settingsFile), /*makeFolder=*/true);
  if (homeLock_->state() == LockFile::State::heldByAnother) {
    standing_ = Standing::runningElsewhere;
    runtimeLock_.reset();  // a start of this session must not wait for this one to answer
    return;
  }
  // A program of another session may hold it.
  if (homeLock_->state() == LockFile::State::unknown) {
    cannotTell(*homeLock_);
    return;
  }
  const bool runtimeHeld = runtimeLock_ && runtimeLock_->state() == LockFile::State::held;
  if (runtimeHeld || holdsSettingsFile()) {
    standing_ = Standing::first;
    if (!holdsSettingsFile()) problem_ = homeLock_->problem();
  } else {
    standing_ = Standing::unguarded;
    problem_ =
        (runtimeLock_ ? runtimeLock_->problem() : std::string("no runtime folder for this user")) +
        "; " + homeLock_->problem();
  }
  if (runtimeHeld) listen();
}

void SingleInstance::cannotTell(const LockFile& untried) {
  standing_ = Standing::cannotTell;
  problem_ = untried.problem();
  runtimeLock_.reset();
  homeLock_.reset();
}

bool SingleInstance::holdsSettingsFile() const {
  return homeLock_ && homeLock_->state() == LockFile::State::held;
}

SingleInstance::~SingleInstance() {
  // The peers go with the server; none of them may call back into this object meanwhile.
  for (QLocalSocket* peer : peers_) peer->disconnect(this);
  peers_.clear();
  delete server_;
}

void SingleInstance::listen() {
  const int fd = listenAt(socket_);
  if (fd < 0) return;
  server_ = new QLocalServer(this);
  server_->setMaxPendingConnections(static_cast<int>(kMostPeers));
  if (!server_->listen(fd)) {
    ::close(fd);
    delete server_;
    server_ = nullptr;
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] { takePeers(); });
}

void SingleInstance::takePeers() {
  while (QLocalSocket* peer = server_->nextPendingConnection()) {
    // The oldest makes room: it has had the longest to ask, and a later start is served at once.
    if (peers_.size() >= kMostPeers) drop(peers_.front());
    peers_.push_back(peer);
    connect(peer, &QLocalSocket::disconnected, this, [this, peer] { drop(peer); });
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { serve(peer); });
    QTimer::singleShot(kPeerTime, peer, [this, peer] { drop(peer); });
    serve(peer);
  }
}

void SingleInstance::serve(QLocalSocket* peer) {
  if (!peer->canReadLine()) {
    if (peer->bytesAvailable() > kLongestRequest) drop(peer);
    return;
  }
  const QByteArray request = peer->readLine(kLongestRequest);
  if (request == kComeForward) {
    if (comeForward_) comeForward_();
    peer->write(kCameForward);
  }
  // Ends once the answer is out; `disconnected` drops it.
  peer->disconnectFromServer();
}

void SingleInstance::drop(QLocalSocket* peer) {
  const auto held = std::find(peers_.begin(), peers_.end(), peer);
  if (held == peers_.end()) return;
  peers_.erase(held);
  peer->disconnect(this);
  // Its descriptor goes now; the object once control is back in the event loop.
  peer->abort();
  peer->deleteLater();
}

bool SingleInstance::handOver(std::chrono::milliseconds reach,
                              std::chrono::milliseconds answer) const {
  if (socket_.empty()) return false;
  const QDeadlineTimer overall(reach + answer);
  QDeadlineTimer reachBy(reach);
  const auto left = [](const QDeadlineTimer& deadline) {
    return static_cast<int>(deadline.remainingTime());
  };
  // The running program may have taken the lock a moment ago and not listen yet, or have let
  // this peer go to make room for others: ask again.
  while (true) {
    QLocalSocket peer;
    const int fd = connectTo(socket_);
    if (fd >= 0 && !peer.setSocketDescriptor(fd)) ::close(fd);
    if (peer.state() == QLocalSocket::ConnectedState) {
      reachBy = QDeadlineTimer(reach);  // it is there
      peer.write(kComeForward);
      if (peer.waitForBytesWritten(left(overall))) {
        while (!peer.canReadLine() && peer.waitForReadyRead(left(overall))) {
        }
        if (peer.canReadLine()) return peer.readLine(kLongestRequest) == kCameForward;
      }
    }
    if (reachBy.hasExpired() || overall.hasExpired()) return false;
    QThread::msleep(20);
  }
}

}  // namespace tarnwick
