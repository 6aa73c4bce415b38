/*
 * Reads a regular file whole up to a size limit and stamps files so that a later change shows. A
 * stamp from readRegularFile, taken through the open descriptor, can be compared with a later one
 * from currentStamp, taken by name. Both follow symbolic links, so both describe the link's
 * target.
 */
#include "platform/files/FileReading.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/files/FileDescriptor.h"

namespace tarnwick::files {

namespace {

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileStamp FileStamp::of(const struct stat& info) {
  return FileStamp{.device = info.st_dev,
                   .inode = info.st_ino,
                   .size = info.st_size,
                   .modifiedNs = nanoseconds(info.st_mtim),
                   .changedNs = nanoseconds(info.st_ctim),
                   .regular = S_ISREG(info.st_mode)};
}

// None on any stat failure, not only when the file is missing.
std::optional<FileStamp> currentStamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp::of(info);
}

FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxSize) {
  FileRead result;
  // Not blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    result.error = errno;
    const bool nothingThere = errno == ENOENT || errno == ENOTDIR;
    result.outcome = nothingThere ? FileRead::Outcome::missing : FileRead::Outcome::failed;
    return result;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    result.error = errno;
    return result;
  }
  // Taken before the first byte is read: a write landing during the read moves the file on from
  // this stamp, so a later comparison can show it.
  result.stamp = FileStamp::of(info);
  if (!S_ISREG(info.st_mode)) {
    result.outcome = FileRead::Outcome::notRegular;
    return result;
  }
  // The size is only a hint: the file may grow while it is read, so the limit holds in the loop.
  result.bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), maxSize) + 1);
  std::array<char, 64 * 1024> buffer{};
  while (true) {
    // Asks for up to one byte past the limit, to tell a full file from a larger one. With maxSize
    // 10 and 10 bytes held, want is 1: end of file means it fits, another byte means tooLarge. It
    // never reaches 0, which would pass for end of file.
    const std::size_t want = std::min(buffer.size(), maxSize + 1 - result.bytes.size());
    const ssize_t got = ::read(fd.get(), buffer.data(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      result.bytes.clear();
      return result;
    }
    if (got == 0) break;
    result.bytes.append(buffer.data(), static_cast<std::size_t>(got));
    if (result.bytes.size() > maxSize) {
      result.bytes.clear();
      result.outcome = FileRead::Outcome::tooLarge;
      return result;
    }
  }
  result.outcome = FileRead::Outcome::read;
  return result;
}

}  // namespace tarnwick::files
