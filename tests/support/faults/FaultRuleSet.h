#pragma once

// The rules of the fault library (SystemFaults.h), parsed once and never changed afterwards: a
// stand-in reads them without a lock and without allocating, so that a call a signal handler
// makes while another call of its thread is in the library neither waits nor allocates.

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tarnwick::faults {

enum class Effect { fail, delay, await, shortWrite, kill, killAfter, log, record };

// The call names, one bit each.
enum CallName : std::uint32_t {
  kOpen = 1u << 0,
  kOpenRead = 1u << 1,
  kOpenWrite = 1u << 2,
  kOpenDir = 1u << 3,
  kRead = 1u << 4,
  kWrite = 1u << 5,
  kFsync = 1u << 6,
  kRename = 1u << 7,
  kLink = 1u << 8,
  kUnlink = 1u << 9,
  kMkdir = 1u << 10,
  kFlock = 1u << 11,
  kFchmod = 1u << 12,
  kFchown = 1u << 13,
  kFtruncate = 1u << 14,
  kRmdir = 1u << 15,
  kFlockRead = 1u << 16,
};

// The name a log line gives a call of these names: the first one set.
const char* nameOf(std::uint32_t calls);

struct Rule {
  std::uint32_t calls = 0;
  std::string pattern;  // empty: any path
  unsigned long from = 0;
  bool andLater = false;  // from the `from`th call on (with from 1: every call)
  Effect effect = Effect::fail;
  int error = 0;
  int delayFromMs = 0;
  int delayToMs = 0;
  std::string awaited;  // the file an await waits for
  mutable std::atomic<unsigned long> matched{0};

  // Whether a call of `names` on these paths (null-terminated, either may be empty) is one this
  // rule names. Allocates nothing.
  bool names(std::uint32_t names, const char* path, const char* otherPath) const;
};

struct RuleSet {
  std::deque<Rule> rules;  // a deque: rules hold atomics and never move
  std::string logPath;
  int recordFd = -1;        // where the `record` effect writes; opened when the rules are set
  std::uint32_t watched = 0;  // every call some rule names
};

// Parses rules (SystemFaults.h); aborts with a message on one it does not understand. The set
// is never freed: calls may still read it after it was replaced.
const RuleSet* parseRules(std::string_view text);

}  // namespace tarnwick::faults
