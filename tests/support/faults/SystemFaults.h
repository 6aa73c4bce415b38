#pragma once

// Failures of the system, injected at chosen calls: a disk that fills up, a folder that refuses a
// file, a flush that fails, a crash right after a rename. The library `tarnwick_faults` stands
// in front of the C library's file calls, in a test program that links it or in the real
// program started with it preloaded (LD_PRELOAD), and applies the rules it was given:
//
//   rules   = rule (";" rule)*
//   rule    = calls ":" pattern ":" when ":" effect   |   "log=" file
//   calls   = call ("," call)*        open openread openwrite opendir read write fsync rename
//                                     link unlink mkdir flock flockread fchmod fchown ftruncate
//             (flockread: a flock on a descriptor not open for writing, which an NFS client
//             refuses with EBADF for an exclusive lock: it takes flock as a lock of the whole
//             file on the server, and such a write lock wants a descriptor open for writing)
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
//
// A call counts for every rule it matches; the first rule whose turn it is decides. A program
// reads its rules from the environment variable TARNWICK_FAULTS when it starts; a test program
// that links the library sets them with FaultRules.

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
