#include "services/clipboard/ClipboardFileSetAside.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace tarnwick::ClipboardFileSetAside {

namespace {

namespace fs = std::filesystem;

// SQLite's files beside the database, named after it.
constexpr std::string_view kCompanions[] = {"-journal", "-wal", "-shm"};
constexpr int kMaxTries = 1000;

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  return fs::path(path.string() + std::string(suffix));
}

// Renames without ever replacing what is at `to`: false when something is there already.
bool renameUnlessTaken(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) {
    throw fs::filesystem_error("cannot set the file aside", from, to,
                               std::error_code(errno, std::generic_category()));
  }
  // A file system without the flag: a hard link fails on an existing name just the same.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    throw fs::filesystem_error("cannot set the file aside", from, to,
                               std::error_code(errno, std::generic_category()));
  }
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    throw fs::filesystem_error("cannot set the file aside", from, to,
                               std::error_code(error, std::generic_category()));
  }
  return true;
}

}  // namespace

std::string dateStamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
  return std::string(text, length);
}

fs::path setAside(const fs::path& file, std::string_view stamp) {
  std::string base = file.stem().string();
  base.append(" (unreadable ").append(stamp).append(")");
  const std::string extension = file.extension().string();
  for (int n = 1; n <= kMaxTries; ++n) {
    std::string name = base;
    if (n > 1) name.append(" ").append(std::to_string(n));
    name.append(extension);
    const fs::path kept = file.parent_path() / name;
    // A companion already under that name would belong to an earlier kept file.
    bool companionTaken = false;
    for (const std::string_view companion : kCompanions) {
      std::error_code error;
      if (fs::symlink_status(withSuffix(kept, companion), error).type() != fs::file_type::not_found)
        companionTaken = true;
    }
    if (companionTaken || !renameUnlessTaken(file, kept)) continue;
    for (const std::string_view companion : kCompanions) {
      const fs::path from = withSuffix(file, companion);
      std::error_code error;
      if (fs::symlink_status(from, error).type() == fs::file_type::not_found) continue;
      renameUnlessTaken(from, withSuffix(kept, companion));
    }
    return kept;
  }
  throw fs::filesystem_error("no free name to set the file aside", file,
                             std::make_error_code(std::errc::file_exists));
}

}  // namespace tarnwick::ClipboardFileSetAside
