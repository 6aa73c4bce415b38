#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick {

// Moving an unreadable clipboard history file out of the way, so that a new one can start while
// the old one stays for whoever wants to look at it. Nothing is ever deleted or overwritten.
namespace ClipboardFileSetAside {

// The local date and time as it goes into the kept file's name: "2025-01-31 10.22.33".
std::string dateStamp(std::chrono::system_clock::time_point when);

// Renames `file` to "<stem> (unreadable <stamp>)<extension>" beside it, or, when that name is
// taken, to the first free one of "... 2", "... 3" and on; its journal goes with it, so that the
// new file never replays the old one's. The new path; throws std::filesystem::filesystem_error
// when the file cannot be moved.
std::filesystem::path setAside(const std::filesystem::path& file, std::string_view stamp);

}  // namespace ClipboardFileSetAside
}  // namespace tarnwick
