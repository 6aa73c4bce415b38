#pragma once

#include <filesystem>
#include <string>

#include "platform/files/FileDescriptor.h"

namespace tarnwick {

// A file held with `flock` for as long as this object lives; the system lets go of it when the
// process ends, however it ends. It is made 0600 and never written, so it needs no space on the
// disk, but it is opened for writing: an NFS client takes `flock` as a lock of the whole file
// over the network, and an exclusive one of those wants a descriptor open for writing.
//
// Another user who could open the file could hold it and keep the program from starting, so a
// file at the path that is not this user's own private regular file (another user's, root's
// left by a run as root, a link, a FIFO, one others may open) is never held or believed. It is
// replaced by a fresh one where the folder is this user's: whoever opened the old file keeps
// only that one. Only a start holding the folder's own lock replaces, and only such a file, which
// no start of this user can hold; the file a start holds is never removed, since a starter may
// hold the file the path names a moment before another removes it and makes a new one, and both
// would then hold "the" lock.
class LockFile {
 public:
  enum class State {
    held,           // this process holds it
    heldByAnother,  // a process of this user holds it
    unusable,       // this place cannot hold a lock (a read-only disk, a file in the way, a
                    // folder of another user); `problem()` says why
    unknown,        // not tried: this process or the system is out of descriptors or memory, so
                    // whether another holds it is not known; `problem()` says why
  };

  // Tries once, without waiting. `makeFolder`: the missing folders of the path are made first.
  explicit LockFile(const std::filesystem::path& path, bool makeFolder = false);
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  State state() const { return state_; }
  // Why it is unusable or unknown, for a person: "<path>: <reason>".
  const std::string& problem() const { return problem_; }

 private:
  enum class Try { decided, again };
  Try take(const std::filesystem::path& path);
  Try replace(const std::filesystem::path& path, const std::string& why);
  Try giveUp(const std::filesystem::path& path, const std::string& reason, int error = 0);

  files::FileDescriptor fd_;  // open while it is held
  State state_ = State::unusable;
  std::string problem_;
};

}  // namespace tarnwick
