#pragma once

#include <cstdint>

namespace tarnwick {

// The name of the file system (SQLite's VFS) that every connection of ours opens its files
// through: the system's own, which also counts the reads the disk failed.
//
// SQLite cannot be asked afterwards whether a failure was the disk's: the system's VFS answers a
// read that fails with EIO (or ENXIO, ERANGE) with SQLITE_IOERR_CORRUPTFS, which SQLite's
// statements return as SQLITE_CORRUPT with no system error recorded; and with writable_schema a
// schema that could not be read is taken as an empty one, so that a statement finds no table.
// A disk that failed to read a page would pass for a damaged file.
//
// Registered with SQLite at the first call. Throws SqliteError when it cannot be.
const char* sqliteFileSystem();

// How many reads through this file system the disk has failed on the calling thread. SQLite's
// calls run on the thread that makes them, so a call during which this grew met a failed read,
// whatever SQLite made of it.
std::uint64_t sqliteFailedReads();

}  // namespace tarnwick
