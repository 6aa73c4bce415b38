#include "platform/files/KeptAside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/FileReading.h"
#include "platform/files/FreeNames.h"
#include "platform/files/TemporaryFiles.h"

namespace tarnwick::files {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Reads up to `size` bytes; fewer only at the end of the file. False on a failure.
bool readPiece(int fd, std::string& piece, std::size_t size) {
  piece.resize(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, piece.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  piece.resize(got);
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

// Whether the regular files `a` and `b` hold the same bytes.
bool sameBytes(int a, int b) {
  std::string left;
  std::string right;
  ::lseek(a, 0, SEEK_SET);
  while (true) {
    if (!readPiece(a, left, kPiece) || !readPiece(b, right, kPiece) || left != right) return false;
    if (left.empty()) return true;
  }
}

// Copies what is left of `from` into `to`, flushed.
bool copyRest(int from, int to) {
  ::lseek(from, 0, SEEK_SET);
  std::string piece;
  while (true) {
    if (!readPiece(from, piece, kPiece)) return false;
    if (piece.empty()) return ::fsync(to) == 0;
    if (!writeAll(to, piece)) return false;
  }
}

// Whether the file `name` (as lstat found it) is a regular file with the bytes of `original`:
// a copy kept by an earlier run.
bool holdsTheSameBytes(int original, const struct stat& source, const std::filesystem::path& name,
                       const struct stat& info) {
  if (!S_ISREG(info.st_mode) || info.st_size != source.st_size) return false;
  struct stat kept {};
  const FileDescriptor earlier = openRegular(name, kept);
  return earlier.valid() && sameBytes(original, earlier.get());
}

NameSequence keptAsideNames(const std::filesystem::path& file, std::string_view label) {
  return [file, label = std::string(label)](int n) { return keptAsideName(file, label, n); };
}

}  // namespace

std::filesystem::path keptAsideName(const std::filesystem::path& file, std::string_view label,
                                    int n) {
  return numberedName(file.string() + "." + std::string(label), ".", n);
}

std::optional<std::filesystem::path> keepCopyAside(const std::filesystem::path& file,
                                                   std::string_view label,
                                                   const std::optional<FileStamp>& expected) {
  struct stat source {};
  const FileDescriptor original = openRegular(file, source);
  if (!original.valid()) return std::nullopt;
  if (expected && FileStamp::of(source) != *expected) {
    errno = ESTALE;
    return std::nullopt;
  }
  std::optional<TemporaryFile> copy;
  bool moved = false;
  // A name is ours once the copy has it, or when it holds these very bytes already.
  const auto keep = [&](const std::filesystem::path& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0) {
      return holdsTheSameBytes(original.get(), source, name, info) ? Claim::made : Claim::taken;
    }
    if (errno != ENOENT) return Claim::failed;
    if (!copy) {
      copy = createTemporaryBeside(file, 0600);
      if (!copy) return Claim::failed;
      if (!copyRest(original.get(), copy->fd.get()) || !copy->fd.close()) return Claim::failed;
    }
    moved = moveWithoutReplacing(copy->path, name);
    return claimed(moved);
  };
  const auto kept = claimFirstFree(keptAsideNames(file, label), keep);
  if (moved) {
    // A folder that cannot be flushed (one the user may write but not read) still holds the
    // copy; the next flush of the folder makes its name durable.
    syncFolder(file.parent_path());
  } else if (copy) {
    ::unlink(copy->path.c_str());
  }
  return kept;
}

}  // namespace tarnwick::files
