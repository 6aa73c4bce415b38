#include "services/clipboard/SqliteFileSystem.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// A method handed on as it is: a file's to the system's file, the file system's to the system's.
template <typename Owner, typename Method, Method Owner::*member>
struct HandedOn;
template <typename Result, typename... Arguments,
          Result (*sqlite3_io_methods::*member)(sqlite3_file*, Arguments...)>
struct HandedOn<sqlite3_io_methods, Result (*)(sqlite3_file*, Arguments...), member> {
  static Result call(sqlite3_file* file, Arguments... arguments) {
    return (systemMethods(file).*member)(systemFile(file), arguments...);
  }
};
template <typename Result, typename... Arguments,
          Result (*sqlite3_vfs::*member)(sqlite3_vfs*, Arguments...)>
struct HandedOn<sqlite3_vfs, Result (*)(sqlite3_vfs*, Arguments...), member> {
  static Result call(sqlite3_vfs*, Arguments... arguments) {
    return (systemVfs->*member)(systemVfs, arguments...);
  }
};
template <typename>
struct MemberPointer;
template <typename Owner, typename Type>
struct MemberPointer<Type Owner::*> {
  using owner = Owner;
  using type = Type;
};
template <auto member>
constexpr auto systemsOwn = HandedOn<typename MemberPointer<decltype(member)>::owner,
                                   typename MemberPointer<decltype(member)>::type, member>::call;

// Every other method of a file is the system's. Pages read through the memory map (xFetch) are
// the system's too: a failed read there is a signal (SIGBUS), which no VFS can answer.
sqlite3_io_methods methodsOfVersion(int version) {
  sqlite3_io_methods methods{};
  methods.iVersion = version;
  methods.xClose = systemsOwn<&sqlite3_io_methods::xClose>;
  methods.xRead = readFile;
  methods.xWrite = systemsOwn<&sqlite3_io_methods::xWrite>;
  methods.xTruncate = systemsOwn<&sqlite3_io_methods::xTruncate>;
  methods.xSync = systemsOwn<&sqlite3_io_methods::xSync>;
  methods.xFileSize = systemsOwn<&sqlite3_io_methods::xFileSize>;
  methods.xLock = systemsOwn<&sqlite3_io_methods::xLock>;
  methods.xUnlock = systemsOwn<&sqlite3_io_methods::xUnlock>;
  methods.xCheckReservedLock = systemsOwn<&sqlite3_io_methods::xCheckReservedLock>;
  methods.xFileControl = systemsOwn<&sqlite3_io_methods::xFileControl>;
  methods.xSectorSize = systemsOwn<&sqlite3_io_methods::xSectorSize>;
  methods.xDeviceCharacteristics = systemsOwn<&sqlite3_io_methods::xDeviceCharacteristics>;
  if (version >= 2) {
    methods.xShmMap = systemsOwn<&sqlite3_io_methods::xShmMap>;
    methods.xShmLock = systemsOwn<&sqlite3_io_methods::xShmLock>;
    methods.xShmBarrier = systemsOwn<&sqlite3_io_methods::xShmBarrier>;
    methods.xShmUnmap = systemsOwn<&sqlite3_io_methods::xShmUnmap>;
  }
  if (version >= 3) {
    methods.xFetch = systemsOwn<&sqlite3_io_methods::xFetch>;
    methods.xUnfetch = systemsOwn<&sqlite3_io_methods::xUnfetch>;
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
  fileSystem.xDelete = systemsOwn<&sqlite3_vfs::xDelete>;
  fileSystem.xAccess = systemsOwn<&sqlite3_vfs::xAccess>;
  fileSystem.xFullPathname = systemsOwn<&sqlite3_vfs::xFullPathname>;
  fileSystem.xDlOpen = systemsOwn<&sqlite3_vfs::xDlOpen>;
  fileSystem.xDlError = systemsOwn<&sqlite3_vfs::xDlError>;
  fileSystem.xDlSym = systemsOwn<&sqlite3_vfs::xDlSym>;
  fileSystem.xDlClose = systemsOwn<&sqlite3_vfs::xDlClose>;
  fileSystem.xRandomness = systemsOwn<&sqlite3_vfs::xRandomness>;
  fileSystem.xSleep = systemsOwn<&sqlite3_vfs::xSleep>;
  fileSystem.xCurrentTime = systemsOwn<&sqlite3_vfs::xCurrentTime>;
  fileSystem.xGetLastError = systemsOwn<&sqlite3_vfs::xGetLastError>;
  fileSystem.xCurrentTimeInt64 = systemsOwn<&sqlite3_vfs::xCurrentTimeInt64>;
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
