#pragma once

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

// Keeps a copy of `file`, byte for byte, beside it under the first free kept name: never over
// an earlier kept file, and a kept file that already holds the same bytes is taken as the one (a
// run that stopped after keeping need not keep again). The copy appears whole or not at all, and
// only its owner may read it. Only a regular file is copied, in pieces, whatever its size; with
// `expected`, only that version of it (errno ESTALE when the file changed since). The copy's
// name, or none when it could not be made.
std::optional<std::filesystem::path> keepCopyAside(const std::filesystem::path& file,
                                                   std::string_view label,
                                                   const std::optional<FileStamp>& expected = {});

}  // namespace tarnwick::files
