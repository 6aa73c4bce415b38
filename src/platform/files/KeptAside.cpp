#include "platform/files/KeptAside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/FreeNames.h"
#include "platform/files/TemporaryFiles.h"

namespace tarnwick::files {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Reads up to `size` bytes at `offset`; fewer only at the end of the file. False on a failure.
bool readPiece(int fd, std::string& piece, std::size_t size, off_t offset) {
  piece.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, piece.data() + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  piece.resize(got);
  return true;
}

bool writePiece(int fd, std::string_view piece, off_t offset) {
  while (!piece.empty()) {
    const ssize_t n = ::pwrite(fd, piece.data(), piece.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    piece.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

FileDescriptor openRegular(const std::filesystem::path& path, struct stat& info) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return fd;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return FileDescriptor();
  }
  return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A stretch of a file that holds data.
struct Extent {
  off_t offset = 0;
  off_t length = 0;
};

// Where `fd`'s data is, its holes left out; none when there is more than kMostCopied of it
// (errno EFBIG), which the walk stops at, so a file of many holes costs no more than that.
std::optional<std::vector<Extent>> dataOf(int fd, off_t size) {
  std::vector<Extent> extents;
  std::uint64_t total = 0;
  for (off_t at = 0; at < size;) {
    off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) data = at;                // no holes known here: all of it is data
    off_t hole = ::lseek(fd, data, SEEK_HOLE);
    if (hole <= data) hole = size;
    extents.push_back(Extent{.offset = data, .length = hole - data});
    total += static_cast<std::uint64_t>(hole - data);
    if (total > kMostCopied) {
      errno = EFBIG;
      return std::nullopt;
    }
    at = hole;
  }
  return extents;
}

// Whether `b` holds `a`'s bytes wherever `a` has data.
bool holdsDataOf(int a, int b, off_t size) {
  const auto extents = dataOf(a, size);
  if (!extents) return false;
  std::string left;
  std::string right;
  for (const Extent& extent : *extents) {
    for (off_t at = extent.offset; at < extent.offset + extent.length;
         at += static_cast<off_t>(kPiece)) {
      const auto want = static_cast<std::size_t>(
          std::min<off_t>(static_cast<off_t>(kPiece), extent.offset + extent.length - at));
      if (!readPiece(a, left, want, at) || !readPiece(b, right, want, at) || left != right) {
        return false;
      }
    }
  }
  return true;
}

// Whether the file `name` (as lstat found it) already keeps `original`: it is that file, or a
// copy with its bytes kept by an earlier run. Copies never hold more than kMostCopied of data,
// so a file of more is not read to find out.
bool keeps(int original, const struct stat& source, const std::filesystem::path& name,
           const struct stat& info) {
  if (sameFile(info, source)) return true;
  if (!S_ISREG(info.st_mode) || info.st_size != source.st_size) return false;
  struct stat kept {};
  const FileDescriptor earlier = openRegular(name, kept);
  // The same bytes where either has data: zeros, as holes read, everywhere else.
  return earlier.valid() && holdsDataOf(original, earlier.get(), source.st_size) &&
         holdsDataOf(earlier.get(), original, source.st_size);
}

// Whether `bytes` more fit on the disk of `fd` and leave kRoomLeftByACopy free.
bool fits(int fd, std::uint64_t bytes) {
  struct statvfs disk {};
  if (::fstatvfs(fd, &disk) != 0) return true;  // unknown: the writes will say
  const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  return free >= bytes + kRoomLeftByACopy;
}

// Copies `from` (of `size` bytes) into `to`, holes as holes, flushed; false (errno says why) when
// it holds more data than a copy may or the disk has no room for it.
bool copyFile(int from, off_t size, int to) {
  const auto extents = dataOf(from, size);
  if (!extents) return false;
  std::uint64_t total = 0;
  for (const Extent& extent : *extents) total += static_cast<std::uint64_t>(extent.length);
  if (!fits(to, total)) {
    errno = ENOSPC;
    return false;
  }
  std::string piece;
  for (const Extent& extent : *extents) {
    for (off_t at = extent.offset; at < extent.offset + extent.length;) {
      const auto want = static_cast<std::size_t>(
          std::min<off_t>(static_cast<off_t>(kPiece), extent.offset + extent.length - at));
      if (!readPiece(from, piece, want, at)) return false;
      if (piece.empty()) break;  // the file ended sooner
      if (!writePiece(to, piece, at)) return false;
      at += static_cast<off_t>(piece.size());
    }
  }
  return ::ftruncate(to, size) == 0 && ::fsync(to) == 0;
}

// Whether the open file is still as `before`: one written into while it was copied in pieces
// gives a copy of no one version.
bool unchangedSince(int fd, const struct stat& before) {
  struct stat now {};
  return ::fstat(fd, &now) == 0 && FileStamp::of(now) == FileStamp::of(before);
}

// A second link to the open file `fd` under `name`: the very version that was opened and
// checked, whatever has the file's name by now.
bool linkOpenFile(int fd, const std::filesystem::path& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

NameSequence keptAsideNames(const std::filesystem::path& file, std::string_view label) {
  return [file, label = std::string(label)](int n) { return keptAsideName(file, label, n); };
}

}  // namespace

std::filesystem::path keptAsideName(const std::filesystem::path& file, std::string_view label,
                                    int n) {
  return numberedName(file.string() + "." + std::string(label), ".", n);
}

std::optional<KeptCopy> keepCopyAside(const std::filesystem::path& file, std::string_view label,
                                      const std::optional<FileStamp>& expected) {
  struct stat source {};
  const FileDescriptor original = openRegular(file, source);
  if (!original.valid()) return std::nullopt;
  if (expected && FileStamp::of(source) != *expected) {
    errno = ESTALE;
    return std::nullopt;
  }
  std::optional<TemporaryFile> copy;
  bool copyTried = false;
  bool moved = false;
  // A copy beside the file, made once; none when it cannot be made (too much data, no room).
  const auto makeCopy = [&] {
    copyTried = true;
    copy = createTemporaryBeside(file, 0600);
    if (!copy) return;
    const bool made = copyFile(original.get(), source.st_size, copy->fd.get()) &&
                      copy->fd.close() && unchangedSince(original.get(), source);
    if (!made) {
      ::unlink(copy->path.c_str());
      copy.reset();
    }
  };
  // A name is ours once the copy (or else a link) has it, or when it keeps this file already.
  const auto keep = [&](const std::filesystem::path& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0) {
      return keeps(original.get(), source, name, info) ? Claim::made : Claim::taken;
    }
    if (errno != ENOENT) return Claim::failed;
    if (!copyTried) makeCopy();
    if (copy) {
      moved = moveWithoutReplacing(copy->path, name);
      return claimed(moved);
    }
    return claimed(linkOpenFile(original.get(), name));
  };
  const auto kept = claimFirstFree(keptAsideNames(file, label), keep);
  const int error = errno;
  if (copy && !moved) ::unlink(copy->path.c_str());
  if (!kept) {
    errno = error;
    return std::nullopt;
  }
  // A folder that cannot be flushed (one the user may write but not read) still holds the kept
  // name; one whose flush fails may lose it.
  if (syncFolder(file.parent_path()) == FolderFlush::failed) {
    errno = EIO;
    return std::nullopt;
  }
  struct stat now {};
  if (::fstat(original.get(), &now) != 0) return std::nullopt;
  return KeptCopy{.name = *kept, .stamp = FileStamp::of(now)};
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& from,
                                               const std::filesystem::path& file,
                                               std::string_view label) {
  return moveToFirstFree(from, keptAsideNames(file, label));
}

}  // namespace tarnwick::files
