#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick::files {

// Which version of a file a name holds: a change to the file by anyone (a hand edit, another
// program's rename over it) gives another stamp.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool regular = true;

  static FileStamp of(const struct stat& info);
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of what `path` names now, links followed; none when nothing is there.
std::optional<FileStamp> currentStamp(const std::filesystem::path& path);

// A file read whole, or why not.
struct FileRead {
  enum class Outcome {
    read,        // `bytes` hold the file
    missing,     // no file, or a part of the path is not a folder
    notRegular,  // a folder, a FIFO, a device: never read, so nothing waits or fills memory
    tooLarge,    // longer than the limit; reading stopped there
    failed,      // it could not be opened or read (`error`)
  };
  Outcome outcome = Outcome::failed;
  std::string bytes;
  std::optional<FileStamp> stamp;  // of the file opened
  int error = 0;
};

// Reads a regular file, links followed, stopping as soon as it passes `maxSize` bytes.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxSize);

}  // namespace tarnwick::files
