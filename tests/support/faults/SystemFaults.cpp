// Stands in front of the C library's file calls and fails, delays or crashes chosen ones; see
// SystemFaults.h for the rules. Each stand-in finds the next definition of its call (the C
// library's, or a sanitizer's in front of it) and forwards to it.

#include "support/faults/SystemFaults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

enum class Effect { fail, delay, shortWrite, kill, killAfter, log };

struct Rule {
  std::vector<std::string> calls;
  std::string pattern;  // empty: any path
  unsigned long from = 0;
  bool andLater = false;  // from the `from`th call on (with from 1: every call)
  Effect effect = Effect::fail;
  int error = 0;
  int delayFromMs = 0;
  int delayToMs = 0;
  unsigned long matched = 0;
};

struct State {
  std::mutex mutex;
  std::vector<Rule> rules;
  std::string logPath;
};

State& state() {
  static State* const instance = new State();  // never destroyed: calls may come during exit
  return *instance;
}

// Whether any rule is set: the common case passes straight through without a lock.
std::atomic<bool> active{false};

// The calls some rule names, one bit each. A call that no rule names passes straight through
// too, without a lock or an allocation: the program writes to its signal pipe from a signal
// handler, where neither is allowed.
constexpr std::string_view kCallNames[] = {"open",  "openread", "openwrite", "opendir", "read",
                                           "write", "fsync",    "rename",    "link",    "unlink",
                                           "mkdir", "flock",    "fchmod",    "fchown",  "ftruncate"};
std::atomic<std::uint32_t> namedCalls{0};

std::uint32_t bitOf(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kCallNames); ++i) {
    if (kCallNames[i] == name) return std::uint32_t{1} << i;
  }
  return 0;
}

template <typename Function>
Function next(const char* name, std::atomic<void*>& cache) {
  void* found = cache.load(std::memory_order_acquire);
  if (!found) {
    found = ::dlsym(RTLD_NEXT, name);
    cache.store(found, std::memory_order_release);
  }
  return reinterpret_cast<Function>(found);
}

#define TARNWICK_NEXT(name)                                 \
  ([]() {                                                   \
    static std::atomic<void*> cache{nullptr};               \
    return next<decltype(&::name)>(#name, cache);           \
  }())

const std::pair<const char*, int> kErrors[] = {
    {"ENOSPC", ENOSPC}, {"EIO", EIO},         {"EACCES", EACCES}, {"EROFS", EROFS},
    {"EPERM", EPERM},   {"EMFILE", EMFILE},   {"ENFILE", ENFILE}, {"EDQUOT", EDQUOT},
    {"EEXIST", EEXIST}, {"ENOENT", ENOENT},   {"EINTR", EINTR},   {"EAGAIN", EAGAIN},
    {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR}, {"EXDEV", EXDEV},   {"EBUSY", EBUSY},
    {"ELOOP", ELOOP},   {"EINVAL", EINVAL},   {"ENAMETOOLONG", ENAMETOOLONG},
};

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

Rule parseRule(std::string_view text) {
  const auto fields = split(text, ':');
  if (fields.size() != 4) badRule(text, "wants calls:pattern:when:effect");
  Rule rule;
  for (const auto call : split(fields[0], ',')) rule.calls.emplace_back(call);
  if (fields[1] != "*") rule.pattern = std::string(fields[1]);
  std::string_view when = fields[2];
  if (when == "*") {
    rule.from = 1;
    rule.andLater = true;
  } else {
    if (when.ends_with('+')) {
      rule.andLater = true;
      when.remove_suffix(1);
    }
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
  } else if (effect.starts_with("delay=") && effect.ends_with("ms")) {
    rule.effect = Effect::delay;
    const auto range = split(effect.substr(6, effect.size() - 8), '-');
    rule.delayFromMs = std::atoi(std::string(range.front()).c_str());
    rule.delayToMs = std::atoi(std::string(range.back()).c_str());
  } else {
    rule.effect = Effect::fail;
    for (const auto& [name, number] : kErrors) {
      if (effect == name) rule.error = number;
    }
    if (rule.error == 0) badRule(text, "names no effect this library knows");
  }
  return rule;
}

void setRules(std::string_view text) {
  std::vector<Rule> rules;
  std::string logPath;
  std::uint32_t named = 0;
  for (const auto entry : split(text, ';')) {
    if (entry.empty()) continue;
    if (entry.starts_with("log=")) {
      logPath = std::string(entry.substr(4));
    } else {
      rules.push_back(parseRule(entry));
      for (const std::string& call : rules.back().calls) named |= bitOf(call);
    }
  }
  State& faults = state();
  std::lock_guard lock(faults.mutex);
  faults.rules = std::move(rules);
  faults.logPath = std::move(logPath);
  namedCalls.store(named, std::memory_order_release);
  active.store(!faults.rules.empty(), std::memory_order_release);
}

__attribute__((constructor)) void readEnvironment() {
  if (const char* rules = std::getenv("TARNWICK_FAULTS")) setRules(rules);
}

std::string pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::string pathAt(int folder, const char* path) {
  if (!path) return {};
  if (path[0] == '/' || folder == AT_FDCWD) return path;
  return pathOf(folder) + "/" + path;
}

// What a call is: the names it answers to and the paths it concerns.
struct Call {
  std::vector<const char*> names;
  std::string path;
  std::string otherPath;
};

struct Decision {
  Effect effect;
  int error = 0;
  int delayFromMs = 0;
  int delayToMs = 0;
};

void writeLog(const std::string& logPath, const Call& call) {
  static std::atomic<void*> openCache{nullptr};
  static std::atomic<void*> writeCache{nullptr};
  const auto realOpen = next<int (*)(const char*, int, ...)>("open", openCache);
  const auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write", writeCache);
  const int fd = realOpen(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string line = std::string(call.names.front()) + " " + call.path;
  if (!call.otherPath.empty()) line += " " + call.otherPath;
  line += "\n";
  realWrite(fd, line.data(), line.size());
  ::close(fd);
}

// What to do with a call; none: make it untouched.
std::optional<Decision> decide(const Call& call) {
  State& faults = state();
  std::lock_guard lock(faults.mutex);
  std::optional<Decision> decision;
  for (Rule& rule : faults.rules) {
    bool named = false;
    for (const std::string& name : rule.calls) {
      for (const char* callName : call.names) named = named || name == callName;
    }
    if (!named) continue;
    if (!rule.pattern.empty() && call.path.find(rule.pattern) == std::string::npos &&
        call.otherPath.find(rule.pattern) == std::string::npos) {
      continue;
    }
    const unsigned long count = ++rule.matched;
    const bool due = rule.andLater ? count >= rule.from : count == rule.from;
    if (!due) continue;
    if (rule.effect == Effect::log) {
      writeLog(faults.logPath, call);
      continue;
    }
    if (!decision) {
      decision = Decision{.effect = rule.effect,
                          .error = rule.error,
                          .delayFromMs = rule.delayFromMs,
                          .delayToMs = rule.delayToMs};
    }
  }
  return decision;
}

// Applies what happens before the call; false when the call is not to be made (errno is set).
bool before(const std::optional<Decision>& decision) {
  if (!decision) return true;
  switch (decision->effect) {
    case Effect::fail:
      errno = decision->error;
      return false;
    case Effect::delay: {
      thread_local std::mt19937 random{std::random_device{}()};
      std::uniform_int_distribution<int> milliseconds(decision->delayFromMs, decision->delayToMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds(random)));
      return true;
    }
    case Effect::kill:
      ::kill(::getpid(), SIGKILL);
      return false;
    default:
      return true;
  }
}

template <typename Result>
Result after(const std::optional<Decision>& decision, Result result) {
  if (decision && decision->effect == Effect::killAfter) ::kill(::getpid(), SIGKILL);
  return result;
}

std::optional<Decision> check(Call call) {
  if (!active.load(std::memory_order_acquire) || call.names.empty()) return std::nullopt;
  const int saved = errno;
  auto decision = decide(call);
  errno = saved;
  return decision;
}

// Whether some rule names the call: only then is it described (a call described by no name is
// made untouched).
bool named(std::initializer_list<const char*> names) {
  if (!active.load(std::memory_order_acquire)) return false;
  std::uint32_t bits = 0;
  for (const char* name : names) bits |= bitOf(name);
  return (namedCalls.load(std::memory_order_acquire) & bits) != 0;
}

Call descriptorCall(const char* name, int fd) {
  if (!named({name})) return Call{};
  return Call{.names = {name}, .path = pathOf(fd), .otherPath = {}};
}

Call openCall(int folder, const char* path, int flags) {
  const char* kind = (flags & O_DIRECTORY)                                      ? "opendir"
                     : ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT)) ? "openwrite"
                                                                                : "openread";
  if (!named({"open", kind})) return Call{};
  return Call{.names = {"open", kind}, .path = pathAt(folder, path), .otherPath = {}};
}

Call pathCall(const char* name, int folder, const char* path, int otherFolder = AT_FDCWD,
              const char* otherPath = nullptr) {
  if (!named({name})) return Call{};
  return Call{.names = {name},
              .path = pathAt(folder, path),
              .otherPath = pathAt(otherFolder, otherPath)};
}

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

template <typename Write>
ssize_t faultyWrite(const char* name, int fd, size_t size, Write write) {
  const auto decision = check(descriptorCall(name, fd));
  if (!before(decision)) return -1;
  if (decision && decision->effect == Effect::shortWrite && size > 1) size /= 2;
  return after(decision, write(size));
}

}  // namespace

extern "C" {

void tarnwick_faults_set(const char* rules) { setRules(rules ? rules : ""); }

unsigned long tarnwick_faults_matched(int index) {
  State& faults = state();
  std::lock_guard lock(faults.mutex);
  if (index < 0 || static_cast<std::size_t>(index) >= faults.rules.size()) return 0;
  return faults.rules[static_cast<std::size_t>(index)].matched;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  const auto decision = check(openCall(AT_FDCWD, path, flags));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(open)(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  const auto decision = check(openCall(AT_FDCWD, path, flags));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(open64)(path, flags, mode));
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  const auto decision = check(openCall(folder, path, flags));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(openat)(folder, path, flags, mode));
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  const auto decision = check(openCall(folder, path, flags));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(openat64)(folder, path, flags, mode));
}

ssize_t read(int fd, void* bytes, size_t size) {
  const auto decision = check(descriptorCall("read", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(read)(fd, bytes, size));
}

ssize_t pread64(int fd, void* bytes, size_t size, off64_t offset) {
  const auto decision = check(descriptorCall("read", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(pread64)(fd, bytes, size, offset));
}

ssize_t pread(int fd, void* bytes, size_t size, off_t offset) {
  const auto decision = check(descriptorCall("read", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(pread)(fd, bytes, size, offset));
}

ssize_t write(int fd, const void* bytes, size_t size) {
  return faultyWrite("write", fd, size,
                     [&](size_t n) { return TARNWICK_NEXT(write)(fd, bytes, n); });
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t offset) {
  return faultyWrite("write", fd, size,
                     [&](size_t n) { return TARNWICK_NEXT(pwrite64)(fd, bytes, n, offset); });
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  return faultyWrite("write", fd, size,
                     [&](size_t n) { return TARNWICK_NEXT(pwrite)(fd, bytes, n, offset); });
}

int fsync(int fd) {
  const auto decision = check(descriptorCall("fsync", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(fsync)(fd));
}

int fdatasync(int fd) {
  const auto decision = check(descriptorCall("fsync", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(fdatasync)(fd));
}

int rename(const char* from, const char* to) noexcept {
  const auto decision = check(pathCall("rename", AT_FDCWD, from, AT_FDCWD, to));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(rename)(from, to));
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  const auto decision = check(pathCall("rename", fromFolder, from, toFolder, to));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(renameat)(fromFolder, from, toFolder, to));
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned int flags) noexcept {
  const auto decision = check(pathCall("rename", fromFolder, from, toFolder, to));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(renameat2)(fromFolder, from, toFolder, to, flags));
}

int link(const char* from, const char* to) noexcept {
  const auto decision = check(pathCall("link", AT_FDCWD, from, AT_FDCWD, to));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(link)(from, to));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  const auto decision = check(pathCall("link", fromFolder, from, toFolder, to));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(linkat)(fromFolder, from, toFolder, to, flags));
}

int unlink(const char* path) noexcept {
  const auto decision = check(pathCall("unlink", AT_FDCWD, path));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(unlink)(path));
}

int unlinkat(int folder, const char* path, int flags) noexcept {
  const auto decision = check(pathCall("unlink", folder, path));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(unlinkat)(folder, path, flags));
}

int mkdir(const char* path, mode_t mode) noexcept {
  const auto decision = check(pathCall("mkdir", AT_FDCWD, path));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(mkdir)(path, mode));
}

int mkdirat(int folder, const char* path, mode_t mode) noexcept {
  const auto decision = check(pathCall("mkdir", folder, path));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(mkdirat)(folder, path, mode));
}

int flock(int fd, int operation) noexcept {
  const auto decision = check(descriptorCall("flock", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(flock)(fd, operation));
}

int fchmod(int fd, mode_t mode) noexcept {
  const auto decision = check(descriptorCall("fchmod", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(fchmod)(fd, mode));
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
  const auto decision = check(descriptorCall("fchown", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(fchown)(fd, owner, group));
}

int ftruncate64(int fd, off64_t length) noexcept {
  const auto decision = check(descriptorCall("ftruncate", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(ftruncate64)(fd, length));
}

int ftruncate(int fd, off_t length) noexcept {
  const auto decision = check(descriptorCall("ftruncate", fd));
  if (!before(decision)) return -1;
  return after(decision, TARNWICK_NEXT(ftruncate)(fd, length));
}

// The forms a fortified build calls.
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int folder, const char* path, int flags) { return openat(folder, path, flags); }
int __openat64_2(int folder, const char* path, int flags) {
  return openat64(folder, path, flags);
}

}  // extern "C"
