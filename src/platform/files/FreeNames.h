#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/FileDescriptor.h"

namespace tarnwick::files {

// Names that nothing is ever written over: a file goes to a name, or is made under it, only when
// no file has that name, and when one has, the next name of a numbered sequence is tried.

// The `n`th name (from 1) of a numbered sequence: `base`, then `base` + `separator` + "2",
// `base` + `separator` + "3", ... Each user keeps its own base and separator, as its files and
// keys are already named.
std::string numberedName(std::string_view base, std::string_view separator, int n);

// The names a file may take, the `n`th from 1, first choice first.
using NameSequence = std::function<std::filesystem::path(int n)>;
// A further test a free name must pass (that the names that go with it are free too).
using NameCheck = std::function<bool(const std::filesystem::path&)>;

// How many names of a sequence are tried: enough for any person's folder; a loop that never ends
// is worse than a file not kept.
inline constexpr int kMostNumbered = 10'000;

// What trying to make a name one's own did.
enum class Claim {
  made,    // the name is ours
  taken,   // something has it: the next name, please
  failed,  // no name will do (errno says why)
};

// `made` when `done`, else `taken` when errno says the name was there (EEXIST), else `failed`.
Claim claimed(bool done);

// Tries `claim` on the names of the sequence in turn; the first it makes its own, or none when
// one fails (errno as the failure left it) or kMostNumbered were taken (errno EEXIST).
std::optional<std::filesystem::path> claimFirstFree(
    const NameSequence& names, const std::function<Claim(const std::filesystem::path&)>& claim);

// Renames `from` to `to` only when no file has that name; false, with nothing moved, when one
// has (errno EEXIST) or the rename fails. The name appears whole or not at all.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `from` to the first free name of `names` that passes `alsoFree`, never replacing
// anything. Its new name; none when it could not be moved (errno says why).
std::optional<std::filesystem::path> moveToFirstFree(const std::filesystem::path& from,
                                                     const NameSequence& names,
                                                     const NameCheck& alsoFree = {});

// Makes a new file at `path`, open for writing, with `mode` under the user's file-creation mask;
// an invalid descriptor when a file (or a link) has that name (errno EEXIST) or it cannot be made.
FileDescriptor createNew(const std::filesystem::path& path, mode_t mode);

// Makes a new empty file of exactly `mode`, whatever the user's mask, under the first free name
// of `names` that passes `alsoFree`. Its name; none when it could not be made (errno says why).
std::optional<std::filesystem::path> createFirstFree(const NameSequence& names, mode_t mode,
                                                     const NameCheck& alsoFree = {});

}  // namespace tarnwick::files
