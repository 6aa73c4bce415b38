/*
 * Turns the text of the fault rules into a RuleSet and answers whether a call matches a rule.
 * parseRules splits the text at semicolons, takes the log= and record= entries itself and hands
 * the others to parseRule, which fills a rule already in its place in the set. A second pass then
 * joins the call bits and checks what depends on the whole text. Text that cannot be understood
 * ends the process through badRule.
 */
#include "support/faults/FaultRuleSet.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace tarnwick::faults {

namespace {

// The order matters to nameOf, which returns the first entry whose bit is set: a call carrying
// both kOpen and kOpenRead is named "open".
const std::pair<const char*, std::uint32_t> kCallNames[] = {
    {"open", kOpen},       {"openread", kOpenRead}, {"openwrite", kOpenWrite},
    {"opendir", kOpenDir}, {"read", kRead},         {"write", kWrite},
    {"fsync", kFsync},     {"rename", kRename},     {"link", kLink},
    {"unlink", kUnlink},   {"mkdir", kMkdir},       {"flock", kFlock},
    {"fchmod", kFchmod},   {"fchown", kFchown},     {"ftruncate", kFtruncate},
    {"rmdir", kRmdir},     {"flockread", kFlockRead},
};

const std::pair<const char*, int> kErrors[] = {
    {"ENOSPC", ENOSPC}, {"EIO", EIO},         {"EACCES", EACCES}, {"EROFS", EROFS},
    {"EPERM", EPERM},   {"EMFILE", EMFILE},   {"ENFILE", ENFILE}, {"EDQUOT", EDQUOT},
    {"EEXIST", EEXIST}, {"ENOENT", ENOENT},   {"EINTR", EINTR},   {"EAGAIN", EAGAIN},
    {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR}, {"EXDEV", EXDEV},   {"EBUSY", EBUSY},
    {"ELOOP", ELOOP},   {"EINVAL", EINVAL},   {"ENAMETOOLONG", ENAMETOOLONG},
    {"ESTALE", ESTALE}, {"ENODEV", ENODEV},   {"EBADF", EBADF},
};

// Keeps empty parts and returns at least one: "a::b" gives "a", "" and "b". The parts are views
// into the text, so they must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

[[noreturn]] void badRule(std::string_view rule, const char* why) {
  std::fprintf(stderr, "tarnwick_faults: rule \"%.*s\": %s\n", static_cast<int>(rule.size()),
               rule.data(), why);
  std::abort();
}

// Zero means unknown, which works because each known name has a bit of its own.
std::uint32_t callBit(std::string_view name) {
  for (const auto& [known, bit] : kCallNames) {
    if (name == known) return bit;
  }
  return 0;
}

// For example "write,fsync:/data:3+:ENOSPC" sets kWrite and kFsync, the pattern "/data", from 3
// with andLater, and the error ENOSPC. Fields end at a colon, so a path with a colon in it makes a
// fifth field and is refused.
void parseRule(std::string_view text, Rule& rule) {
  const auto fields = split(text, ':');
  if (fields.size() != 4) badRule(text, "wants calls:pattern:when:effect");
  for (const auto call : split(fields[0], ',')) {
    const std::uint32_t bit = callBit(call);
    if (bit == 0) badRule(text, "names a call this library does not know");
    rule.calls |= bit;
  }
  if (fields[1] != "*") rule.pattern = std::string(fields[1]);
  std::string_view when = fields[2];
  // A star is the same as "1+".
  if (when == "*") {
    rule.from = 1;
    rule.andLater = true;
  } else {
    if (when.ends_with('+')) {
      rule.andLater = true;
      when.remove_suffix(1);
    }
    // strtoul gives 0 for text without digits as well as for "0", so one check refuses both.
    rule.from = std::strtoul(std::string(when).c_str(), nullptr, 10);
    if (rule.from == 0) badRule(text, "counts calls from 1");
  }
  const std::string_view effect = fields[3];
  if (effect == "short") {
    rule.effect = Effect::shortWrite;
  } else if (effect == "kill") {
    rule.effect = Effect::kill;
  } else if (effect == "killafter") {
    rule.effect = Effect::killAfter;
  } else if (effect == "log") {
    rule.effect = Effect::log;
  } else if (effect == "record") {
    rule.effect = Effect::record;
  } else if (effect.starts_with("await=") && effect.size() > 6) {
    rule.effect = Effect::await;
    rule.awaited = std::string(effect.substr(6));
  } else if (effect.starts_with("delay=") && effect.ends_with("ms")) {
    rule.effect = Effect::delay;
    // The 8 characters taken off are "delay=" and "ms": "delay=5-20ms" leaves "5-20", so 5 to 20.
    // With a single number, front and back are the same part and the range is one value.
    const auto range = split(effect.substr(6, effect.size() - 8), '-');
    rule.delayFromMs = std::atoi(std::string(range.front()).c_str());
    rule.delayToMs = std::atoi(std::string(range.back()).c_str());
  } else {
    rule.effect = Effect::fail;
    for (const auto& [name, number] : kErrors) {
      if (effect == name) rule.error = number;
    }
    // The error is still 0 here only if no table entry matched.
    if (rule.error == 0) badRule(text, "names no effect this library knows");
  }
}

// Opened with the system call itself: the library's own files are never its rules' business.
int openForAppending(const std::string& path) {
  return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path.c_str(),
                                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
}

}  // namespace

const char* nameOf(std::uint32_t calls) {
  for (const auto& [name, bit] : kCallNames) {
    if (calls & bit) return name;
  }
  return "?";
}

bool Rule::names(std::uint32_t callNames, const char* path, const char* otherPath) const {
  if ((calls & callNames) == 0) return false;
  // A rule without a pattern matches even a call that has no path at all.
  if (pattern.empty()) return true;
  // The pattern may stand anywhere in either path, so a rename matches by its source or its
  // target.
  return (path && std::strstr(path, pattern.c_str())) ||
         (otherPath && std::strstr(otherPath, pattern.c_str()));
}

const RuleSet* parseRules(std::string_view text) {
  auto* set = new RuleSet();
  std::string recordPath;
  for (const auto entry : split(text, ';')) {
    if (entry.empty()) continue;
    if (entry.starts_with("log=")) {
      set->logPath = std::string(entry.substr(4));
    } else if (entry.starts_with("record=")) {
      recordPath = std::string(entry.substr(7));
    } else {
      // Built in place, since a Rule holds an atomic and cannot be copied or moved.
      parseRule(entry, set->rules.emplace_back());
    }
  }
  // Checked after the whole text is read, so record= may come before or after the rules that need
  // it.
  for (const Rule& rule : set->rules) {
    set->watched |= rule.calls;
    if (rule.effect == Effect::record && recordPath.empty()) {
      badRule(text, "records calls, and no record=file says where");
    }
  }
  if (!recordPath.empty()) {
    set->recordFd = openForAppending(recordPath);
    if (set->recordFd < 0) badRule(text, "cannot open its record file");
  }
  return set;
}

}  // namespace tarnwick::faults
