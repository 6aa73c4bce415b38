#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/FileReading.h"

namespace tarnwick::files {

// The file a name finally stands for: each symbolic link on the way followed to its target,
// which need not exist yet (a dangling link names the file to make). None when the links go
// round in a circle or cannot be read.
std::optional<std::filesystem::path> finalTarget(const std::filesystem::path& path);

// How a replacement went.
struct Replacement {
  bool replaced = false;      // the new bytes have the name: the change is saved
  bool folderSynced = false;  // and the rename was flushed too (else: flush the folder again later)
  int error = 0;              // why not, when not replaced
  std::optional<FileStamp> stamp = {};  // of the new file, when replaced
};

// Replaces the file that `path` stands for (finalTarget: a link stays a link and its target gets
// the bytes) durably: the bytes are written beside it and flushed, then renamed over it, then
// the folder is flushed. The name holds the old bytes or the new ones, never a mix. A file that
// exists keeps its permission bits and its owner; one that nobody may write (someone made it
// read-only on purpose) or that is not a regular file is not replaced. When not replaced, the
// old file is untouched.
Replacement replaceDurably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tarnwick::files
