#include "services/clipboard/SqliteFileSystem.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <mutex>

#include "services/clipboard/Sqlite.h"

namespace tarnwick {

namespace {

constexpr const char* kName = "tarnwick-reads";

// The system's VFS, which every call is handed on to.
sqlite3_vfs* systemVfs = nullptr;

// One of our files: SQLite's handle, then the system VFS's own file, which lives in the same
// allocation just after it (SQLite allocates `szOsFile` bytes for each file).
struct File {
  sqlite3_file base;
  sqlite3_file* system;
};

constexpr int fileHeader = static_cast<int>((sizeof(File) + alignof(std::max_align_t) - 1) /
                                            alignof(std::max_align_t) * alignof(std::max_align_t));

sqlite3_file* systemFile(sqlite3_file* file) { return reinterpret_cast<File*>(file)->system; }
const sqlite3_io_methods& systemMethods(sqlite3_file* file) {
  return *systemFile(file)->pMethods;
}

thread_local std::uint64_t failedReads = 0;

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  const int result = systemMethods(file).xRead(systemFile(file), buffer, amount, offset);
  // A read past the end is no failure: SQLite takes the missing bytes as zeros.
  if (result != SQLITE_OK && result != SQLITE_IOERR_SHORT_READ) ++failedReads;
  return result;
}

// Every other method of a file is the system's.
sqlite3_io_methods methodsOfVersion(int version) {
  sqlite3_io_methods methods{};
  methods.iVersion = version;
  methods.xClose = [](sqlite3_file* f) { return systemMethods(f).xClose(systemFile(f)); };
  methods.xRead = readFile;
  methods.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return systemMethods(f).xWrite(systemFile(f), data, amount, offset);
  };
  methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
    return systemMethods(f).xTruncate(systemFile(f), size);
  };
  methods.xSync = [](sqlite3_file* f, int flags) {
    return systemMethods(f).xSync(systemFile(f), flags);
  };
  methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
    return systemMethods(f).xFileSize(systemFile(f), size);
  };
  methods.xLock = [](sqlite3_file* f, int lock) {
    return systemMethods(f).xLock(systemFile(f), lock);
  };
  methods.xUnlock = [](sqlite3_file* f, int lock) {
    return systemMethods(f).xUnlock(systemFile(f), lock);
  };
  methods.xCheckReservedLock = [](sqlite3_file* f, int* held) {
    return systemMethods(f).xCheckReservedLock(systemFile(f), held);
  };
  methods.xFileControl = [](sqlite3_file* f, int operation, void* argument) {
    return systemMethods(f).xFileControl(systemFile(f), operation, argument);
  };
  methods.xSectorSize = [](sqlite3_file* f) { return systemMethods(f).xSectorSize(systemFile(f)); };
  methods.xDeviceCharacteristics = [](sqlite3_file* f) {
    return systemMethods(f).xDeviceCharacteristics(systemFile(f));
  };
  if (version >= 2) {
    methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** at) {
      return systemMethods(f).xShmMap(systemFile(f), region, size, extend, at);
    };
    methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return systemMethods(f).xShmLock(systemFile(f), offset, n, flags);
    };
    methods.xShmBarrier = [](sqlite3_file* f) { systemMethods(f).xShmBarrier(systemFile(f)); };
    methods.xShmUnmap = [](sqlite3_file* f, int remove) {
      return systemMethods(f).xShmUnmap(systemFile(f), remove);
    };
  }
  if (version >= 3) {
    // Pages read through the memory map are the system's: a failed read there is a signal
    // (SIGBUS), which no VFS can answer.
    methods.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** at) {
      return systemMethods(f).xFetch(systemFile(f), offset, amount, at);
    };
    methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* at) {
      return systemMethods(f).xUnfetch(systemFile(f), offset, at);
    };
  }
  return methods;
}

const sqlite3_io_methods fileMethods[] = {methodsOfVersion(1), methodsOfVersion(2),
                                          methodsOfVersion(3)};

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* ours = reinterpret_cast<File*>(file);
  ours->base.pMethods = nullptr;
  ours->system = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + fileHeader);
  const int result = systemVfs->xOpen(systemVfs, name, ours->system, flags, outFlags);
  // SQLite closes a file whose methods are set, whether or not the open succeeded.
  if (const sqlite3_io_methods* methods = ours->system->pMethods) {
    ours->base.pMethods = &fileMethods[std::clamp(methods->iVersion, 1, 3) - 1];
  }
  return result;
}

sqlite3_vfs fileSystem{};

void registerFileSystem() {
  if (sqlite3_initialize() != SQLITE_OK) return;
  systemVfs = sqlite3_vfs_find(nullptr);
  if (!systemVfs) return;
  fileSystem.iVersion = 2;
  fileSystem.szOsFile = fileHeader + systemVfs->szOsFile;
  fileSystem.mxPathname = systemVfs->mxPathname;
  fileSystem.zName = kName;
  fileSystem.xOpen = openFile;
  fileSystem.xDelete = [](sqlite3_vfs*, const char* name, int syncFolder) {
    return systemVfs->xDelete(systemVfs, name, syncFolder);
  };
  fileSystem.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* result) {
    return systemVfs->xAccess(systemVfs, name, flags, result);
  };
  fileSystem.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
    return systemVfs->xFullPathname(systemVfs, name, size, out);
  };
  fileSystem.xDlOpen = [](sqlite3_vfs*, const char* name) {
    return systemVfs->xDlOpen(systemVfs, name);
  };
  fileSystem.xDlError = [](sqlite3_vfs*, int size, char* out) {
    systemVfs->xDlError(systemVfs, size, out);
  };
  fileSystem.xDlSym = [](sqlite3_vfs*, void* library, const char* symbol) {
    return systemVfs->xDlSym(systemVfs, library, symbol);
  };
  fileSystem.xDlClose = [](sqlite3_vfs*, void* library) {
    systemVfs->xDlClose(systemVfs, library);
  };
  fileSystem.xRandomness = [](sqlite3_vfs*, int size, char* out) {
    return systemVfs->xRandomness(systemVfs, size, out);
  };
  fileSystem.xSleep = [](sqlite3_vfs*, int microseconds) {
    return systemVfs->xSleep(systemVfs, microseconds);
  };
  fileSystem.xCurrentTime = [](sqlite3_vfs*, double* now) {
    return systemVfs->xCurrentTime(systemVfs, now);
  };
  fileSystem.xGetLastError = [](sqlite3_vfs*, int size, char* out) {
    return systemVfs->xGetLastError(systemVfs, size, out);
  };
  fileSystem.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* now) {
    return systemVfs->xCurrentTimeInt64(systemVfs, now);
  };
  if (sqlite3_vfs_register(&fileSystem, 0) != SQLITE_OK) systemVfs = nullptr;
}

}  // namespace

const char* sqliteFileSystem() {
  static std::once_flag once;
  std::call_once(once, registerFileSystem);
  if (!systemVfs) throw SqliteError(SQLITE_ERROR, "cannot register the file system for SQLite");
  return kName;
}

std::uint64_t sqliteFailedReads() { return failedReads; }

}  // namespace tarnwick
