#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/FileReading.h"

namespace tarnwick::files {

// Files kept aside beside the file they came from, so that nothing a person may still want is
// ever written over. The names are the settings store's; the first free one is taken as
// FreeNames takes every numbered name.

// The name of the `n`th kept file of `file` under `label` (from 1): "<file>.<label>", then
// "<file>.<label>.2", "<file>.<label>.3", ...
std::filesystem::path keptAsideName(const std::filesystem::path& file, std::string_view label,
                                    int n);

// A copy of a file must leave this much room on its disk: enough for the settings file's next
// versions beside it, so keeping a copy never stops a setting from being saved.
inline constexpr std::uint64_t kRoomLeftByACopy = 16u << 20;
// The most data a copy holds (the holes of a sparse file do not count): copying costs time and
// disk, and a file of more is no settings file.
inline constexpr std::uint64_t kMostCopied = 64u << 20;

// A kept file, and the stamp of the file it keeps once kept.
struct KeptCopy {
  std::filesystem::path name;
  FileStamp stamp;
};

// Keeps `file`, byte for byte, beside it under the first free kept name: never over an earlier
// kept file, and a kept file that already is this file or holds the same bytes is taken as the
// one (a run that stopped after keeping need not keep again). Only a regular file is kept; with
// `expected`, only that version of it (errno ESTALE when the file changed since).
//
// The file is copied, its holes left holes, in pieces beside it and moved into place, so the
// copy appears whole or not at all, and only its owner may read it. A file of more than
// kMostCopied bytes of data, or whose copy would leave less than kRoomLeftByACopy free on its
// disk, is kept by a second link to it instead, made from the open file (so it is that version):
// it costs neither time nor room, and the rename that later replaces the file leaves the kept
// name alone holding the old bytes; until then the two names are one file, so an edit made in
// place shows in both. Kept means flushed: a kept name that a folder flush failing with an I/O
// error may lose does not count (errno EIO). None when the file could not be kept (errno says
// why; EXDEV, EPERM: no link could be made where no copy could): then nothing may be written
// over it.
std::optional<KeptCopy> keepCopyAside(const std::filesystem::path& file, std::string_view label,
                                      const std::optional<FileStamp>& expected = {});

// Moves `from` to the first free kept name of `file` under `label`, never over anything; its new
// name, or none when it could not be moved.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& from,
                                               const std::filesystem::path& file,
                                               std::string_view label);

}  // namespace tarnwick::files
