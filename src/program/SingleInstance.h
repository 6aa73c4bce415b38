#pragma once

#include <QObject>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "program/LockFile.h"

class QLocalServer;
class QLocalSocket;

namespace tarnwick {

// One program per home: two programs on one settings file would each write back their own
// record and undo the other's changes.
//
// A start takes two locks, never waiting. The first is in the user's runtime folder, which only
// the user can enter, named for the settings file: whoever holds it listens on a socket beside
// it, so a later start that finds it taken asks that program to come forward and ends. The
// second sits beside the settings file and keeps out a program of another session (another
// runtime folder, or another machine sharing the home) on the same file. A lock that cannot be
// had where it lives (a full or read-only disk, a file in the way) is done without, so the program
// starts whatever state the settings folder is in, and says that another copy is not kept out.
// A lock that could not be tried for want of descriptors or memory is not done without: whether a
// program holds it is unknown, so the start ends.
class SingleInstance final : public QObject {
 public:
  enum class Standing {
    first,             // the one program for the settings file
    handOver,          // a program of this session runs for it: hand over to it
    runningElsewhere,  // a program this start cannot reach holds the settings file
    unguarded,         // no lock could be had: the program runs, but nothing keeps a second out
    cannotTell,        // a lock could not be tried: whether a program runs is not known
  };

  // `runtimeFolder`: the user's own (empty when there is none).
  SingleInstance(const std::filesystem::path& settingsFile,
                 const std::filesystem::path& runtimeFolder);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Standing standing() const { return standing_; }
  // Whether it holds the lock beside the settings file, which keeps out a program of any session.
  bool holdsSettingsFile() const;
  // For a person: why that lock is not held (and, unguarded, the runtime folder's neither), or
  // which lock could not be tried.
  const std::string& problem() const { return problem_; }

  // For a later start: asks the running program to bring its windows forward, and waits for it to
  // answer. False when no program listened within `reach`, or the one reached did not answer
  // within `answer`: a program still starting on a slow machine answers once it runs, and one
  // that has ended closes the connection, so the wait is long only for a program that hangs.
  bool handOver(std::chrono::milliseconds reach = std::chrono::seconds(5),
                std::chrono::milliseconds answer = std::chrono::seconds(30)) const;

  // For the first start: `comeForward` runs on the main thread each time a later start hands
  // over to it.
  void onHandOver(std::function<void()> comeForward) { comeForward_ = std::move(comeForward); }

  // The lock beside the settings file.
  static std::filesystem::path homeLockPath(const std::filesystem::path& settingsFile);
  // The lock and the socket in the runtime folder, named for the settings file.
  static std::filesystem::path runtimeLockPath(const std::filesystem::path& settingsFile,
                                               const std::filesystem::path& runtimeFolder);
  static std::filesystem::path socketPath(const std::filesystem::path& settingsFile,
                                         const std::filesystem::path& runtimeFolder);

  // How many peers are held at once, and for how long at most: one that sends nothing must not
  // cost a descriptor for ever.
  static constexpr std::size_t kMostPeers = 4;
  static constexpr std::chrono::milliseconds kPeerTime{1000};

 private:
  // Ends the start: `untried` could not be tried, and a program may hold it.
  void cannotTell(const LockFile& untried);
  void listen();
  void takePeers();
  void serve(QLocalSocket* peer);
  void drop(QLocalSocket* peer);

  std::unique_ptr<LockFile> runtimeLock_;
  std::unique_ptr<LockFile> homeLock_;
  Standing standing_ = Standing::unguarded;
  std::string problem_;
  std::filesystem::path socket_;  // empty: there is no runtime folder
  QLocalServer* server_ = nullptr;  // a child of this object
  std::deque<QLocalSocket*> peers_;  // held, oldest first; children of the server
  std::function<void()> comeForward_;
};

}  // namespace tarnwick
