#pragma once

// SQLite without memory-mapped files, for the scope of a test: every page is read with a read
// call, where the fault library can fail it. The history maps its file (PRAGMA mmap_size), and a
// read through the map never reaches a read call; SQLite's global limit of the map's size caps
// that setting at none.
//
// SQLite's global settings change only while it is shut down: no connection may be open when
// this is made or when it goes.

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tarnwick::test_support {

class UnmappedSqlite {
 public:
  UnmappedSqlite() { limitMapping(0); }
  ~UnmappedSqlite() { limitMapping(kSqliteDefaultLimit); }
  UnmappedSqlite(const UnmappedSqlite&) = delete;
  UnmappedSqlite& operator=(const UnmappedSqlite&) = delete;

 private:
  // SQLITE_MAX_MMAP_SIZE as this system's SQLite is built (its default on Linux).
  static constexpr sqlite3_int64 kSqliteDefaultLimit = 0x7fff0000;

  static void limitMapping(sqlite3_int64 limit) {
    ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);
    EXPECT_EQ(sqlite3_config(SQLITE_CONFIG_MMAP_SIZE, sqlite3_int64{0}, limit), SQLITE_OK);
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
  }
};

}  // namespace tarnwick::test_support
