/*
 * Puts files under names nothing else holds by trying numbered candidates until one is claimed.
 * The two first-free functions pass claimFirstFree a callback that attempts the move or creation
 * itself, so the kernel settles in one step whether a name is free. The callbacks report through
 * errno, which has to survive from the failing call to the caller.
 */
#include "platform/files/FreeNames.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::files {

std::string numberedName(std::string_view base, std::string_view separator, int n) {
  std::string name(base);
  if (n > 1) name.append(separator).append(std::to_string(n));
  return name;
}

// Reads errno when `done` is false, so call it straight after the failed system call, before
// anything else can change errno.
Claim claimed(bool done) {
  if (done) return Claim::made;
  return errno == EEXIST ? Claim::taken : Claim::failed;
}

std::optional<std::filesystem::path> claimFirstFree(
    const NameSequence& names, const std::function<Claim(const std::filesystem::path&)>& claim) {
  for (int n = 1; n <= kMostNumbered; ++n) {
    std::filesystem::path name = names(n);
    switch (claim(name)) {
      case Claim::made: return name;
      case Claim::taken: continue;
      case Claim::failed: return std::nullopt;
    }
  }
  // A name refused by `alsoFree` need not set errno, so it is set here for the exhausted sequence.
  errno = EEXIST;
  return std::nullopt;
}

bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Other errors, EEXIST among them, are final; only an unsupported rename goes on to the link.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a hard link never replaces a name either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    // Two names for one file are no move: the new one goes again.
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> moveToFirstFree(const std::filesystem::path& from,
                                                     const NameSequence& names,
                                                     const NameCheck& alsoFree) {
  return claimFirstFree(names, [&](const std::filesystem::path& to) {
    // A refused name counts as taken, so the search moves on and `from` stays put.
    if (alsoFree && !alsoFree(to)) return Claim::taken;
    return claimed(moveWithoutReplacing(from, to));
  });
}

FileDescriptor createNew(const std::filesystem::path& path, mode_t mode) {
  return FileDescriptor(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
}

std::optional<std::filesystem::path> createFirstFree(const NameSequence& names, mode_t mode,
                                                     const NameCheck& alsoFree) {
  return claimFirstFree(names, [&](const std::filesystem::path& path) {
    if (alsoFree && !alsoFree(path)) return Claim::taken;
    // With mode 0666 and mask 022 this makes a 0644 file; fchmod then restores 0666.
    FileDescriptor fd = createNew(path, mode);
    if (!fd.valid()) return claimed(false);
    // The mask may have taken bits away.
    if (::fchmod(fd.get(), mode) != 0) {
      const int error = errno;
      fd.close();
      ::unlink(path.c_str());
      // Closing and unlinking may overwrite errno; the caller needs the one from fchmod.
      errno = error;
      return Claim::failed;
    }
    return Claim::made;
  });
}

}  // namespace tarnwick::files
