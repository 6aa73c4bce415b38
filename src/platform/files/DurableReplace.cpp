#include "platform/files/DurableReplace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/files/TemporaryFiles.h"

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

}  // namespace

Replacement replaceDurably(const std::filesystem::path& path, std::string_view bytes) {
  const auto target = finalTarget(path);
  if (!target) return failed(errno);

  struct stat existing {};
  const bool exists = ::stat(target->c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return failed(errno);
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
                       writeAll(fd, bytes) && ::fsync(fd) == 0;
  if (!written || ::rename(temporary->path.c_str(), target->c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary->path.c_str());
    return failed(error);
  }

  Replacement result{.replaced = true};
  struct stat after {};
  if (::fstat(fd, &after) == 0) result.stamp = FileStamp::of(after);
  // The bytes were flushed before the rename; a failure only the close reports changes nothing.
  temporary->fd.close();
  result.folderSynced = syncFolder(target->parent_path());
  return result;
}

}  // namespace tarnwick::files
