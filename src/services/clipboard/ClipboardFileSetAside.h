#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Moving an unreadable clipboard history file out of the way, so that a new one can start while
// the old one stays for whoever wants to look at it. Nothing is ever overwritten; only a file made
// here for a new history may be removed again, or a kept one when the user clears the history.
//
// A database file is moved with its companions, the files SQLite keeps beside it under its name
// ("-journal", "-wal", "-shm"), so that no file ever meets another's journal.
//
// The first free name, the move that never replaces and the new file are the file module's
// (platform/files/FreeNames); the clipboard's own are the form of its names, the companions and
// finding its files again.
namespace ClipboardFileSetAside {

// The local date and time as it goes into the kept file's name: "2025-01-31 10.22.33".
std::string dateStamp(std::chrono::system_clock::time_point when);

// Renames `file` to "<stem> (unreadable <stamp>)<extension>" beside it, or, when that name is
// taken, to the first free one of "... 2", "... 3" and on; its journal goes with it, so that the
// new file never replays the old one's. The new path; throws std::filesystem::filesystem_error
// when the file cannot be moved.
std::filesystem::path setAside(const std::filesystem::path& file, std::string_view stamp);

// Renames `from` and its companions to `to`, never replacing anything: false, with nothing moved,
// when `to` or one of its companions' names is taken. Throws std::filesystem::filesystem_error
// when `from` cannot be moved.
bool move(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a new empty file (mode 0600) beside `file` under "<stem> (<label>)<extension>", or the
// first free one of "... 2", "... 3" and on, whose companions' names are free too. Its path;
// throws std::filesystem::filesystem_error when it cannot be made.
std::filesystem::path createBeside(const std::filesystem::path& file, std::string_view label);

// Removes a file that createBeside made or setAside kept, with the companions SQLite gave it.
void removeWithCompanions(const std::filesystem::path& file);

// The files beside `file` that createBeside made with `label`, in the order of their names'
// numbers; none when the folder cannot be read.
std::vector<std::filesystem::path> madeBeside(const std::filesystem::path& file,
                                              std::string_view label);

// The files beside `file` that setAside kept, oldest first (by their stamps, then numbers); none
// when the folder cannot be read.
std::vector<std::filesystem::path> setAsideFiles(const std::filesystem::path& file);

// SQLite's files beside a database, named after it ("-journal", "-wal", "-shm"), that are there.
std::vector<std::filesystem::path> companionsOf(const std::filesystem::path& file);

}  // namespace ClipboardFileSetAside
}  // namespace tarnwick
