#pragma once

#include <filesystem>
#include <string>

namespace tarnwick {

// A file held with `flock` for as long as this object lives; the system lets go of it when the
// process ends, however it ends. The file is never removed: a starter may hold the file the path
// names a moment before another removes it and makes a new one, and both would then hold "the"
// lock. It is made 0600 and never written, so it needs no space on the disk.
//
// Another user who could open the file could hold it and keep the program from starting. So a
// file that is not this user's own regular file is not used, and one that others may open (made
// by hand or by an earlier version) is taken when it is free but never believed when it is held:
// whoever opened it while it was open to them may hold it for ever, whatever its mode is now.
class LockFile {
 public:
  enum class State {
    held,           // this process holds it
    heldByAnother,  // a process of this user holds it
    unusable,       // it could not be opened or locked here; `problem()` says why
  };

  // Tries once, without waiting. `makeFolder`: the missing folders of the path are made first.
  explicit LockFile(const std::filesystem::path& path, bool makeFolder = false);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  State state() const { return state_; }
  // Why it is unusable, for a person: "<path>: <reason>".
  const std::string& problem() const { return problem_; }

 private:
  void open(const std::filesystem::path& path);
  void giveUp(const std::filesystem::path& path, const std::string& reason);

  int fd_ = -1;
  State state_ = State::unusable;
  std::string problem_;
};

}  // namespace tarnwick
