#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/FileDescriptor.h"

namespace tarnwick::files {

// A new file beside another, open for writing: where a file's next bytes are written before
// they take its name.
struct TemporaryFile {
  std::filesystem::path path;
  FileDescriptor fd;
};

// Makes "<file>.tmp-<pid>-<n>-<random>" beside `file` with `mode` under the user's file-creation
// mask; none when it cannot be made (errno says why).
std::optional<TemporaryFile> createTemporaryBeside(const std::filesystem::path& file, mode_t mode);

// Removes the temporary files of `file` that no running process is writing: those of a process
// that has ended, or made before the system last started. How many went.
std::size_t removeLeftoverTemporaries(const std::filesystem::path& file);

// Writes all of `bytes`; false on any failure (errno says which).
bool writeAll(int fd, std::string_view bytes);

// Flushes a folder's list of names to the disk, so that a rename in it survives a power cut.
bool syncFolder(const std::filesystem::path& folder);

}  // namespace tarnwick::files
