#include "program/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwick {

namespace {

// For the user alone, as the base directories of the desktop want theirs. Failures show when the
// file is opened.
void makeFolders(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const auto& part : folder) {
    made /= part;
    ::mkdir(made.c_str(), 0700);
  }
}

}  // namespace

LockFile::LockFile(const std::filesystem::path& path, bool makeFolder) {
  if (makeFolder) makeFolders(path.parent_path());
  open(path);
}

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LockFile::open(const std::filesystem::path& path) {
  // Read-only: a lock file made earlier serves on a disk that is full or read-only now. Never
  // through a link, which another user could point at a file of theirs; never waiting on a FIFO.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
               0600);
  if (fd_ < 0) return giveUp(path, std::strerror(errno));
  struct stat status {};
  if (::fstat(fd_, &status) != 0) return giveUp(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return giveUp(path, "not a regular file");
  if (status.st_uid != ::geteuid()) return giveUp(path, "owned by another user");
  const bool privateFile = (status.st_mode & 077) == 0;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::held;
    return;
  }
  if (errno != EWOULDBLOCK) return giveUp(path, std::strerror(errno));
  if (!privateFile) return giveUp(path, "held, and others could open it");
  state_ = State::heldByAnother;
  ::close(fd_);
  fd_ = -1;
}

void LockFile::giveUp(const std::filesystem::path& path, const std::string& reason) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = State::unusable;
  problem_ = path.string() + ": " + reason;
}

}  // namespace tarnwick
