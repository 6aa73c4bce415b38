#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/FileReading.h"
#include "platform/files/TemporaryFiles.h"

namespace tarnwick::files {

// The file a name finally stands for: each symbolic link on the way followed to its target,
// which need not exist yet (a dangling link names the file to make). None when the links go
// round in a circle or cannot be read.
std::optional<std::filesystem::path> finalTarget(const std::filesystem::path& path);

// How a replacement went.
struct Replacement {
  bool replaced = false;                     // the new bytes have the name
  FolderFlush folder = FolderFlush::failed;  // how the rename was flushed, when replaced
  int error = 0;  // why not, when not replaced; ESTALE: the file was not the version expected
  std::optional<FileStamp> stamp = {};  // of the new file, when replaced
  // A file someone put at the name while it was being swapped back, kept aside: see
  // replaceIfUnchanged.
  std::optional<std::filesystem::path> keptAside = {};

  // The new bytes have the name for good: a power cut cannot undo the rename. A folder that
  // cannot be flushed at all counts, as nothing more can be done there.
  bool durable() const { return replaced && folder != FolderFlush::failed; }
};

// Replaces the file that `path` stands for (finalTarget: a link stays a link and its target gets
// the bytes) durably: the bytes are written beside it and flushed, then renamed over it, then
// the folder is flushed. The name holds the old bytes or the new ones, never a mix. A file that
// exists keeps its permission bits and its owner; one that nobody may write (someone made it
// read-only on purpose) or that is not a regular file is not replaced. When not replaced, the
// old file is untouched.
Replacement replaceDurably(const std::filesystem::path& path, std::string_view bytes);

// As replaceDurably, but only over the version of the file the caller read (`expected`; none:
// only where there is no file): a file changed since, even while the new bytes were written, is
// not replaced (error ESTALE), so the caller can take the change in and write again.
//
// The new file is swapped with the old (renameat2 RENAME_EXCHANGE), and the old one, now at the
// temporary name, is checked: when it changed after the last look, it is swapped back. So an
// edit made through the file's name is never lost, however it lands: by a rename over the file
// before the swap (the old one is another file), by writing into it before the swap (its size or
// modification time moved), or after the swap (it lands in the new file, which the caller sees
// changed at its next look). A file someone put at the name in the instant between the swap and
// the swap back is not deleted: it is kept aside under the first free name of `keptLabel`
// (KeptAside). What is not covered: bytes written through a descriptor opened on
// the old file before the swap and written after its check (a program that keeps the file open
// and writes into it later writes into a file that no longer has the name, as with any editor
// that saves by rename), and a change that moves neither size nor modification time within one
// tick of the file system's clock. On a file system without the swap (NFS), the version is
// checked right before the rename, and an edit landing between that check and the rename,
// microseconds, is replaced.
Replacement replaceIfUnchanged(const std::filesystem::path& path, std::string_view bytes,
                               const std::optional<FileStamp>& expected,
                               std::string_view keptLabel);

}  // namespace tarnwick::files
