#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "services/clipboard/ClipboardDatabase.h"

namespace tarnwick {

// Starting a clipboard history over when SQLite finds its file damaged, whether while opening it
// or at any later call, keeping what SQLite still returns of it.
namespace ClipboardDatabaseRecovery {

// Makes (creates, or opens) the history database at a path.
using DatabaseMaker =
    std::function<std::unique_ptr<ClipboardDatabase>(const std::filesystem::path&)>;

// In order: makes a new database beside `file` under "<stem> (recovering)<extension>" and
// carries into it every row SQLite still returns of `file` (ClipboardDatabaseSalvage); sets
// `file` aside with its journal under its dated name (ClipboardFileSetAside, with `stamp`); moves
// the new database to `file`. Returns where the damaged file was kept.
//
// Nothing is ever deleted but the new database when a step fails: the damaged file then stays
// where it was, byte for byte, and the step's failure is thrown (ClipboardDatabase::Failure,
// SqliteError or std::filesystem::filesystem_error). So too when `stopped` answers true before
// the damaged file is set aside (it is asked before each row carried): the owner has gone, and
// the work is left whole for a later start.
std::filesystem::path startOver(const std::filesystem::path& file, std::string_view stamp,
                                const DatabaseMaker& make, const std::function<bool()>& stopped);

}  // namespace ClipboardDatabaseRecovery
}  // namespace tarnwick
