#pragma once

// A file's bytes as the disk holds them, read with the system calls themselves: a test looks at
// the disk past the failures it injects into the code under test (SystemFaults.h), which would
// fail the test's own reads too (std::ifstream opens with fopen, which the stand-ins reach).

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace tarnwick::test_support {

// Empty when the file cannot be opened.
inline std::string bytesOnDisk(const std::filesystem::path& path) {
  const long fd = ::syscall(SYS_openat, AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  char buffer[64 * 1024];
  while (true) {
    const long got = ::syscall(SYS_read, fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::syscall(SYS_close, fd);
  return bytes;
}

}  // namespace tarnwick::test_support
