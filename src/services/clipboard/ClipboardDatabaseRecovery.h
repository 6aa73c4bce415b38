#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "services/clipboard/ClipboardDatabase.h"

namespace tarnwick {

// Starting a clipboard history over when SQLite finds its file damaged, whether while opening it
// or at any later call, keeping what SQLite still returns of it; and, at the next start, finishing
// or undoing a start-over that a crash cut short.
namespace ClipboardDatabaseRecovery {

// Makes (creates, or opens) the history database at a path.
using DatabaseMaker =
    std::function<std::unique_ptr<ClipboardDatabase>(const std::filesystem::path&)>;
// Whether the owner has gone (or the program is quitting), so that the work is to end at once.
using StopQuestion = std::function<bool()>;

// The label of the new database while it is built beside the history.
inline constexpr std::string_view rebuiltLabel = "recovering";

// In order: makes a new database beside `file` under "<stem> (recovering)<extension>" and
// carries into it every row SQLite still returns of `file` (ClipboardDatabaseSalvage); sets
// `file` aside with its journal under its dated name (ClipboardFileSetAside, with `stamp`); moves
// the new database to `file`. New rows get ids above every id `file` tells of and above
// `givenOut`, the highest id its owner has handed out. Returns where the damaged file was kept.
//
// Nothing is ever deleted but the new database when a step fails: the damaged file then stays
// where it was, byte for byte, and the step's failure is thrown (ClipboardDatabase::Failure,
// SqliteError or std::filesystem::filesystem_error). So too when `stopped` answers true before
// the damaged file is set aside (it is asked at the start, before each seek of the search, after
// every ClipboardDatabaseSalvage::idsPerQuestion ids a walk reads, before each row carried and
// before the set-aside; between two questions there is at most one commit, of at most
// ClipboardDatabase::carriedRowsPerCommit rows): the work is left whole for a later start.
//
// A crash at any step leaves files that `resume` finishes or undoes.
std::filesystem::path startOver(const std::filesystem::path& file, std::string_view stamp,
                                const DatabaseMaker& make, const StopQuestion& stopped,
                                std::int64_t givenOut = 0);

// Whether a start-over cut short left a rebuilt database beside `file`.
bool interrupted(const std::filesystem::path& file);

// Before the history opens `file`: finishes or undoes a start-over that a crash cut short.
// - `file` is missing: its rows were carried and it was set aside, so the rebuilt database is
//   whole: it goes to `file` (a journal the set-aside left behind first goes to the kept file,
//   so the new file never meets it). Returns the kept file it stands for, when there is one.
// - `file` is there: the rebuilt database never replaced it, and is removed. Only when `file`'s
//   database (`open`) never had the rebuilt rows (its ids stayed below them: a history made anew
//   while the rebuilt file waited) are those rows first carried into it, as its oldest.
// Throws as the history's database does (`open` included); what was not done is tried again at
// the next call.
std::optional<std::filesystem::path> resume(const std::filesystem::path& file,
                                            std::string_view stamp,
                                            const std::function<ClipboardDatabase&()>& open,
                                            const StopQuestion& stopped);

}  // namespace ClipboardDatabaseRecovery
}  // namespace tarnwick
