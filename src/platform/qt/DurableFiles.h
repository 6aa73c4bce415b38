#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Files that must survive a crash or a power cut whole: each change is written beside the file,
// flushed to the disk, then renamed into place, and the folder is flushed too, so that the name
// always holds either the old bytes or the new ones. Safe from any thread on distinct files.

// The whole file; none when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Replaces the file with `bytes`. A file that exists keeps its permission bits, and one that is
// not writable, or has no write permission for anyone, is not replaced (someone made it
// read-only on purpose). False on any failure, and
// the old file is then untouched.
bool replaceFileDurably(const std::filesystem::path& path, std::string_view bytes);

// Keeps the file's bytes unchanged beside it, under the first free name of "<file>.unreadable",
// "<file>.unreadable.2", ...; never over an earlier copy, and a copy that already holds the same
// bytes is taken as the one (a run that stopped after copying need not copy again). The copy
// appears whole or not at all. Its name, or none when the copy could not be made.
std::optional<std::filesystem::path> keepFileCopy(const std::filesystem::path& path);

}  // namespace tarnwick
