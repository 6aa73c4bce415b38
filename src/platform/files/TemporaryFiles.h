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

// How flushing a folder's list of names to the disk went.
enum class FolderFlush {
  flushed,     // a rename made in it before survives a power cut
  impossible,  // the folder cannot be opened (one the user may write but not read) or its file
               // system has no such flush: a rename there is as durable as it will ever be
  failed,      // an I/O error: a rename made in it may be undone by a power cut
};

// Flushes a folder's list of names to the disk, so that a rename in it survives a power cut.
FolderFlush syncFolder(const std::filesystem::path& folder);

}  // namespace tarnwick::files
