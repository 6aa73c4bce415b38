#include "platform/files/TemporaryFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <random>
#include <string>
#include <system_error>

#include "platform/files/FreeNames.h"

namespace tarnwick::files {

namespace {

std::string temporaryPrefix(const std::filesystem::path& file) {
  return file.filename().string() + ".tmp-";
}

// When the system last started, on the clock files are stamped with.
std::int64_t bootTimeSeconds() {
  timespec now{};
  timespec sinceBoot{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
  return static_cast<std::int64_t>(now.tv_sec - sinceBoot.tv_sec);
}

// Whether the temporary file `name` (after its prefix: "<pid>-...") may still be written by a
// running process.
bool maybeInUse(std::string_view rest, const std::filesystem::path& path) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || end == rest.data() || pid <= 0) return false;
  if (pid == ::getpid()) return true;  // another store of this process
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  // A live process of that number; after a restart of the system it is another one.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && info.st_mtim.tv_sec >= bootTimeSeconds();
}

}  // namespace

std::optional<TemporaryFile> createTemporaryBeside(const std::filesystem::path& file, mode_t mode) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const std::string stem = (file.parent_path() / temporaryPrefix(file)).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                       std::to_string(random());
    FileDescriptor fd = createNew(name, mode);
    if (fd.valid()) return TemporaryFile{.path = std::move(name), .fd = std::move(fd)};
    if (errno != EEXIST) break;
  }
  return std::nullopt;
}

std::size_t removeLeftoverTemporaries(const std::filesystem::path& file) {
  const std::string prefix = temporaryPrefix(file);
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(file.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    if (maybeInUse(std::string_view(name).substr(prefix.size()), it->path())) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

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

FolderFlush syncFolder(const std::filesystem::path& folder) {
  const FileDescriptor fd(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return errno == EIO ? FolderFlush::failed : FolderFlush::impossible;
  if (::fsync(fd.get()) == 0) return FolderFlush::flushed;
  // EINVAL: a folder that cannot be flushed at all. Anything else (EIO, ENOSPC, EDQUOT on a
  // network file system) may have lost what the folder was to keep.
  return errno == EINVAL || errno == EROFS ? FolderFlush::impossible : FolderFlush::failed;
}

}  // namespace tarnwick::files
