#pragma once

// Failures of the system, injected at chosen calls: a disk that fills up, a folder that refuses a
// file, a flush that fails, a crash right after a rename; and a record of the file calls a run
// made, from which tests work out what a power loss could leave (support/faults/PowerLoss.h).
// The library `tarnwick_faults` stands in front of the C library's file calls, in a test program
// that links it or in the real program started with it preloaded (LD_PRELOAD), and applies the
// rules it was given:
//
//   rules   = rule (";" rule)*
//   rule    = calls ":" pattern ":" when ":" effect   |   "log=" file   |   "record=" file
//   calls   = call ("," call)*        open openread openwrite opendir read write fsync rename
//                                     link unlink rmdir mkdir flock flockread fchmod fchown
//                                     ftruncate
//   pattern = "*" | text found in the call's path (either path of a rename or link; for a call on
//             a descriptor, the path it was opened under)
//   when    = N (the Nth matching call) | N+ (the Nth and every later one) | * (every one)
//   effect  = an errno name (ENOSPC, EIO, EACCES, EROFS, ...): the call fails with it, untouched
//           | delay=A-Bms: waits a random time in [A, B] ms, then makes the call
//           | await=file: waits until a file exists at that path (a minute at most), then makes
//             the call: starts held at a chosen call and let go together
//           | short: a write writes half of its bytes
//           | kill: the process is killed (SIGKILL) instead of making the call
//           | killafter: the call is made, then the process is killed
//           | log: the call is made, and written to the log file as "<call> <path>"
//           | record: the call is made and, when it changed the disk, written to the record file
//             with what it changed (support/faults/CallRecord.h), in the order the calls were made
//
// What the calls are:
// - open: every open (open, openat, fopen, opendir and their 64-bit forms). openwrite: one for
//   writing, with O_TRUNC, or one that makes a file (O_CREAT where the name is free in a folder
//   that is there, O_TMPFILE); opendir: a folder's; openread: any other, an O_CREAT open of a
//   file that is there included, which a read-only disk lets through.
// - unlink: unlink, unlinkat, remove (std::filesystem::remove calls it); rmdir: a folder's removal
//   by rmdir, unlinkat(AT_REMOVEDIR) or remove, which `unlink` names too.
// - read: read, pread. A file that a read rule names is never mapped into memory (mmap fails
//   with ENODEV), so that a reader that maps files (SQLite with mmap_size) reads it with calls the
//   rule sees.
// - write: write, pwrite; fsync: fsync, fdatasync; rename: rename, renameat, renameat2; mkdir:
//   mkdir, mkdirat; ftruncate: ftruncate.
// - flockread: a flock on a descriptor not open for writing (which flock names too), which an NFS
//   client refuses with EBADF for an exclusive lock: it takes flock as a lock of the whole file on
//   the server, and such a write lock wants a descriptor open for writing.
// Not reached: the C library's own writes and reads of a FILE (fwrite, fread), writev, mkstemp,
// and whatever else the C library does through its internal calls. A test's own look at the disk
// goes through the stand-ins too (std::ifstream opens with fopen): bytesOnDisk (BytesOnDisk.h)
// reads past the rules.
//
// An injected error never hides what the system answers first: making a name that is taken
// (mkdir, O_CREAT with O_EXCL) fails with EEXIST on any disk. With the rules EROFS on
// openwrite,mkdir,rename,link,unlink,rmdir,ftruncate a folder answers as on a read-only mount
// (SystemFaultsTest compares the two where it may mount one).
//
// A call counts for every rule it matches; the first rule whose turn it is decides (log and
// record only add to that). A program reads its rules from the environment variable
// TARNWICK_FAULTS when it starts; a test program that links the library sets them with
// FaultRules. A signal handler may make any call at any moment: the library neither allocates
// nor waits for a lock on the way of a call, and a call made on a thread while it is inside the
// library already (its signal handler's) goes straight through.

#include <string>

extern "C" {
// Replaces the rules (none: every call goes through untouched) and resets their counts.
void tarnwick_faults_set(const char* rules);
// How many calls matched the rule at `index` (its calls and pattern) since it was set.
unsigned long tarnwick_faults_matched(int index);
}

namespace tarnwick::test_support {

// Rules in force for a scope of a test.
class FaultRules {
 public:
  explicit FaultRules(const std::string& rules) { tarnwick_faults_set(rules.c_str()); }
  ~FaultRules() { tarnwick_faults_set(""); }
  FaultRules(const FaultRules&) = delete;
  FaultRules& operator=(const FaultRules&) = delete;

  unsigned long matched(int index) const { return tarnwick_faults_matched(index); }
};

}  // namespace tarnwick::test_support
