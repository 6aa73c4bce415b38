#include "program/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/files/TemporaryFiles.h"

namespace tarnwick {

namespace {

using files::FileDescriptor;

// Never through a link, which another user could point at a file of theirs; never waiting on a
// FIFO.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A start that finds the file replaced under it looks again; more than a few times means
// something keeps replacing it.
constexpr int kMostTries = 4;

// The folder's lock is held only while a file is replaced, a moment; others who may read the
// folder can hold it too, so a start waits for it only so long.
constexpr int kFolderLockTries = 200;
constexpr std::chrono::milliseconds kFolderLockPause{10};

// Failures of this process or of the system, not of the place: whatever it tried next would fail
// the same way, and the file's state stays unknown.
bool outOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// For the user alone, as the base directories of the desktop want theirs. Failures show when the
// file is opened.
void makeFolders(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const auto& part : folder) {
    made /= part;
    ::mkdir(made.c_str(), 0700);
  }
}

// A lock file held by no one else and made by no other user: this user's own private file.
bool isOwnPrivateFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The file at `path`, opened for writing, made 0600 whatever the file-creation mask when there is
// none. One this user may only read serves read-only: on a read-only disk no lock needs writing.
FileDescriptor openLockFile(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDWR | kOpenFlags));
  if (!fd.valid() && errno == ENOENT) {
    fd = FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600));
    if (fd.valid()) {
      // A mask that took the owner's bits would leave a file no later start could open.
      ::fchmod(fd.get(), 0600);
      return fd;
    }
    // Made by another start a moment ago.
    if (errno == EEXIST) fd = FileDescriptor(::open(path.c_str(), O_RDWR | kOpenFlags));
  }
  if (!fd.valid() && (errno == EROFS || errno == EACCES)) {
    const int refused = errno;
    fd = FileDescriptor(::open(path.c_str(), O_RDONLY | kOpenFlags));
    if (!fd.valid() && errno == ENOENT) errno = refused;
  }
  return fd;
}

// Whether a start would take what `path` names now without replacing it: nothing, or this user's
// own private file that it can open.
bool takenAsItIs(const std::filesystem::path& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
  if (!fd.valid()) return errno == ENOENT;
  struct stat status {};
  return ::fstat(fd.get(), &status) == 0 && isOwnPrivateFile(status);
}

bool lockFolder(int folder) {
  for (int tries = 0; tries < kFolderLockTries; ++tries) {
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    std::this_thread::sleep_for(kFolderLockPause);
  }
  return false;
}

}  // namespace

LockFile::LockFile(const std::filesystem::path& path, bool makeFolder) {
  if (makeFolder) makeFolders(path.parent_path());
  for (int tries = 0; tries < kMostTries; ++tries) {
    if (take(path) == Try::decided) return;
  }
  giveUp(path, "replaced again and again while this start tried to take it");
}

LockFile::Try LockFile::take(const std::filesystem::path& path) {
  FileDescriptor fd = openLockFile(path);
  if (!fd.valid()) {
    const int error = errno;
    struct stat found {};
    // Something this user may not open is in the way: another user's file, a link.
    if (!outOfResources(error) && ::lstat(path.c_str(), &found) == 0) {
      return replace(path, std::strerror(error));
    }
    return giveUp(path, std::strerror(error), error);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return giveUp(path, std::strerror(errno), errno);
  if (!S_ISREG(status.st_mode)) return replace(path, "not a regular file");
  if (status.st_uid != ::geteuid()) return replace(path, "owned by another user");
  // Whoever opened it while it was open to them may hold it for ever, whatever its mode is now.
  if ((status.st_mode & 077) != 0) return replace(path, "others could open it");
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return giveUp(path, std::strerror(errno), errno);
    state_ = State::heldByAnother;
    return Try::decided;
  }
  fd_ = std::move(fd);
  state_ = State::held;
  return Try::decided;
}

// The user may replace any file in a folder of theirs. Under the folder's lock no other start
// replaces, so the file is looked at again there: another start may have replaced it already.
LockFile::Try LockFile::replace(const std::filesystem::path& path, const std::string& why) {
  const auto cannot = [&](const char* what) {
    const int error = errno;
    return giveUp(path, why + "; " + what + ": " + std::strerror(error), error);
  };
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat folderStatus {};
  if (!folderFd.valid() || ::fstat(folderFd.get(), &folderStatus) != 0) {
    return cannot("its folder could not be opened");
  }
  if (folderStatus.st_uid != ::geteuid()) return giveUp(path, why + ", in a folder of another user");
  if (!lockFolder(folderFd.get())) return cannot("its folder could not be locked to replace it");
  if (takenAsItIs(path)) return Try::again;
  files::removeLeftoverTemporaries(path);
  auto fresh = files::createTemporaryBeside(path, 0600);
  if (!fresh) return cannot("no file could be made beside it");
  ::fchmod(fresh->fd.get(), 0600);
  if (::flock(fresh->fd.get(), LOCK_EX | LOCK_NB) != 0 ||
      ::rename(fresh->path.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(fresh->path.c_str());
    errno = error;
    return cannot("it could not be replaced");
  }
  fd_ = std::move(fresh->fd);
  state_ = State::held;
  return Try::decided;
}

LockFile::Try LockFile::giveUp(const std::filesystem::path& path, const std::string& reason,
                               int error) {
  fd_ = FileDescriptor();
  state_ = outOfResources(error) ? State::unknown : State::unusable;
  problem_ = path.string() + ": " + reason;
  return Try::decided;
}

}  // namespace tarnwick
