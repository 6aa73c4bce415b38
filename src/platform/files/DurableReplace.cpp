#include "platform/files/DurableReplace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/files/FreeNames.h"
#include "platform/files/KeptAside.h"

namespace tarnwick::files {

std::optional<std::filesystem::path> finalTarget(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  // As many links as the system itself follows.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return current;
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    const std::filesystem::path next(std::string(target.data(), static_cast<std::size_t>(length)));
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  errno = ELOOP;
  return std::nullopt;
}

namespace {

Replacement failed(int error) { return Replacement{.error = error}; }

// What the name is to hold before the new file takes it: any file (no check), the version the
// caller read, or no file at all.
struct Expectation {
  bool checked = false;
  std::optional<FileStamp> stamp;
};

// Whether a file moved by a rename is still the version `before`: a rename changes a file's
// change time, so only what writing into it moves is compared.
bool sameVersion(const struct stat& now, const FileStamp& before) {
  const FileStamp stamp = FileStamp::of(now);
  return stamp.device == before.device && stamp.inode == before.inode &&
         stamp.size == before.size && stamp.modifiedNs == before.modifiedNs;
}

bool sameVersionAt(const std::filesystem::path& path, const FileStamp& before) {
  struct stat now {};
  return ::lstat(path.c_str(), &now) == 0 && sameVersion(now, before);
}

// The swap found that the old file changed after the last look: it goes back to its name, and
// the new file, now at the temporary name, goes. Anything else found there (a file someone put
// at the name in the meantime, or wrote into) is kept aside, never removed.
std::optional<std::filesystem::path> swapBack(const TemporaryFile& made, const FileStamp& ours,
                                              const std::filesystem::path& target,
                                              std::string_view keptLabel) {
  const bool swapped = ::renameat2(AT_FDCWD, made.path.c_str(), AT_FDCWD, target.c_str(),
                                   RENAME_EXCHANGE) == 0;
  // Not swapped: the name is gone (someone removed the new file), so the old one takes it back
  // when nothing else has.
  if (!swapped && moveWithoutReplacing(made.path, target)) return std::nullopt;
  if (swapped && sameVersionAt(made.path, ours)) {
    ::unlink(made.path.c_str());
    return std::nullopt;
  }
  return moveAside(made.path, target, keptLabel);
}

// How giving the name to the new file went.
struct Move {
  int error = 0;             // 0, or why not (ESTALE: the file changed)
  bool swappedBack = false;  // the temporary name was dealt with: it is not the writer's to clear
  std::optional<std::filesystem::path> keptAside = {};
};

// Gives the name to the new file when the name holds what `expected` says. `ours` is the new
// file's stamp.
Move moveIntoPlace(const TemporaryFile& made, const FileStamp& ours,
                   const std::filesystem::path& target, const Expectation& expected,
                   std::string_view keptLabel) {
  const auto failedWith = [](int error) { return Move{.error = error}; };
  if (!expected.checked)
    return failedWith(::rename(made.path.c_str(), target.c_str()) == 0 ? 0 : errno);
  if (!expected.stamp) {
    // No file was there: none is replaced, whoever made one in the meantime.
    if (moveWithoutReplacing(made.path, target)) return {};
    return failedWith(errno == EEXIST ? ESTALE : errno);
  }
  if (currentStamp(target) != expected.stamp) return failedWith(ESTALE);
  if (::renameat2(AT_FDCWD, made.path.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return failedWith(errno);
    // A file system without the swap: the look just above is the last before the rename.
    return failedWith(::rename(made.path.c_str(), target.c_str()) == 0 ? 0 : errno);
  }
  // The old file is at the temporary name now, where no one else writes by name.
  if (sameVersionAt(made.path, *expected.stamp)) {
    ::unlink(made.path.c_str());
    return {};
  }
  return Move{
      .error = ESTALE, .swappedBack = true, .keptAside = swapBack(made, ours, target, keptLabel)};
}

Replacement replace(const std::filesystem::path& path, std::string_view bytes,
                    const Expectation& expected, std::string_view keptLabel) {
  const auto target = finalTarget(path);
  if (!target) return failed(errno);

  struct stat existing {};
  const bool exists = ::stat(target->c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return failed(errno);
  if (expected.checked &&
      (exists ? FileStamp::of(existing) != expected.stamp : expected.stamp.has_value())) {
    return failed(ESTALE);  // changed before the bytes were even written
  }
  if (exists) {
    if (!S_ISREG(existing.st_mode)) return failed(EISDIR);
    // Read-only to everyone is read-only for root too: someone meant it.
    if ((existing.st_mode & 0222) == 0 || ::access(target->c_str(), W_OK) != 0) {
      return failed(EACCES);
    }
  }

  // A new file is made as any program's would be: 0666 under the user's mask. One that replaces
  // another is the owner's alone until it has that file's owner and bits.
  auto temporary = createTemporaryBeside(*target, exists ? 0600 : 0666);
  if (!temporary) return failed(errno);
  const int fd = temporary->fd.get();
  struct stat made {};
  const bool sameOwner = !exists || (::fstat(fd, &made) == 0 && made.st_uid == existing.st_uid &&
                                     made.st_gid == existing.st_gid);
  // A run as root on the user's home leaves the file the user's, as it was.
  const bool owned = sameOwner || ::fchown(fd, existing.st_uid, existing.st_gid) == 0;
  const bool written = owned && (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
                       writeAll(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &made) == 0;
  const Move move = written ? moveIntoPlace(*temporary, FileStamp::of(made), *target, expected,
                                            keptLabel)
                            : Move{.error = errno};
  Replacement result{.keptAside = move.keptAside};
  if (move.error != 0) {
    if (!move.swappedBack) ::unlink(temporary->path.c_str());
    result.error = move.error;
    return result;
  }

  result.replaced = true;
  struct stat after {};
  if (::fstat(fd, &after) == 0) result.stamp = FileStamp::of(after);
  // The bytes were flushed before the rename; a failure only the close reports changes nothing.
  temporary->fd.close();
  result.folder = syncFolder(target->parent_path());
  return result;
}

}  // namespace

Replacement replaceDurably(const std::filesystem::path& path, std::string_view bytes) {
  return replace(path, bytes, Expectation{}, {});
}

Replacement replaceIfUnchanged(const std::filesystem::path& path, std::string_view bytes,
                               const std::optional<FileStamp>& expected,
                               std::string_view keptLabel) {
  return replace(path, bytes, Expectation{.checked = true, .stamp = expected}, keptLabel);
}

}  // namespace tarnwick::files
