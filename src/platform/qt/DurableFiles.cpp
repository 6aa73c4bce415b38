#include "platform/qt/DurableFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace tarnwick {

namespace {

// A descriptor closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, reporting a failure that the last writes may only show here.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool syncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

// A new file beside `path`, open for writing, with its name. Made with `creationMode` under the
// user's file-creation mask, as any file the program makes.
struct TemporaryFile {
  std::filesystem::path path;
  int fd = -1;
};

TemporaryFile temporaryBeside(const std::filesystem::path& path, mode_t creationMode) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(random());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creationMode);
    if (fd >= 0) return {.path = name, .fd = fd};
    if (errno != EEXIST) break;
  }
  return {};
}

// Writes `bytes` into a new file beside `path` and flushes it; its name, or none. The file is
// made with `creationMode` under the user's mask, then given exactly `mode` when there is one
// (the bits of the file it replaces).
std::optional<std::filesystem::path> writeBeside(const std::filesystem::path& path,
                                                 std::string_view bytes, mode_t creationMode,
                                                 std::optional<mode_t> mode = std::nullopt) {
  const TemporaryFile temporary = temporaryBeside(path, creationMode);
  if (temporary.fd < 0) return std::nullopt;
  FileDescriptor fd(temporary.fd);
  const bool written = (!mode || ::fchmod(fd.get(), *mode) == 0) && writeAll(fd.get(), bytes) &&
                       ::fsync(fd.get()) == 0 && fd.close();
  if (!written) {
    ::unlink(temporary.path.c_str());
    return std::nullopt;
  }
  return temporary.path;
}

std::filesystem::path copyName(const std::filesystem::path& path, int n) {
  std::string name = path.string() + ".unreadable";
  if (n > 1) {
    name.push_back('.');
    name.append(std::to_string(n));
  }
  return name;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string bytes;
  std::array<char, 64 * 1024> buffer{};
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

bool replaceFileDurably(const std::filesystem::path& path, std::string_view bytes) {
  std::optional<mode_t> mode;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    // Read-only to everyone is read-only for root too: someone meant it.
    if ((existing.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) return false;
    mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return false;
  }
  // A new settings file is made as any other program's would be: 0666 under the user's mask.
  const auto written = writeBeside(path, bytes, 0666, mode);
  if (!written) return false;
  if (::rename(written->c_str(), path.c_str()) != 0) {
    ::unlink(written->c_str());
    return false;
  }
  return syncFolder(path.parent_path());
}

std::optional<std::filesystem::path> keepFileCopy(const std::filesystem::path& path) {
  const auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  std::optional<std::filesystem::path> written;
  for (int n = 1;; ++n) {
    const std::filesystem::path name = copyName(path, n);
    std::error_code error;
    if (std::filesystem::exists(name, error)) {
      if (std::filesystem::file_size(name, error) == bytes->size() &&
          readWholeFile(name) == bytes) {
        if (written) ::unlink(written->c_str());
        return name;
      }
      continue;
    }
    if (error) break;
    if (!written) written = writeBeside(path, *bytes, 0600);  // a copy is the owner's alone
    if (!written) return std::nullopt;
    // A hard link appears whole and never replaces a name another copy took meanwhile.
    if (::link(written->c_str(), name.c_str()) == 0) {
      ::unlink(written->c_str());
      if (!syncFolder(path.parent_path())) return std::nullopt;
      return name;
    }
    if (errno != EEXIST) break;
  }
  if (written) ::unlink(written->c_str());
  return std::nullopt;
}

}  // namespace tarnwick
