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

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

enum class Effect { fail, delay, await, shortWrite, kill, killAfter, log };

struct Rule {
  std::vector<std::string> calls;
  std::string pattern;  // empty: any path
  unsigned long from = 0;
  bool andLater = false;  // from the `from`th call on (with from 1: every call)
  Effect effect = Effect::fail;
  int error = 0;
  int delayFromMs = 0;
  int delayToMs = 0;
  std::string awaited;  // the file an await waits for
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

// The calls some rule names, one bit each: the others (every read and write of a program that
// fails only its flock, say) pass straight through, without a lock or a look at their path.
const char* const kCallNames[] = {"open",   "openread", "openwrite", "opendir", "read",
                                  "write",  "fsync",    "rename",    "link",    "unlink",
                                  "mkdir",  "flock",    "flockread", "fchmod",  "fchown",
                                  "ftruncate"};
std::atomic<std::uint32_t> watchedCalls{0};

std::uint32_t bitOf(std::string_view call) {
  for (std::size_t at = 0; at < std::size(kCallNames); ++at) {
    if (call == kCallNames[at]) return 1u << at;
  }
  return 0;
}

bool watches(std::string_view call) {
  return (watchedCalls.load(std::memory_order_acquire) & bitOf(call)) != 0;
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
    {"EBADF", EBADF},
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
  } else if (effect.starts_with("await=") && effect.size() > 6) {
    rule.effect = Effect::await;
    rule.awaited = std::string(effect.substr(6));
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
  for (const auto entry : split(text, ';')) {
    if (entry.empty()) continue;
    if (entry.starts_with("log=")) {
      logPath = std::string(entry.substr(4));
    } else {
      rules.push_back(parseRule(entry));
    }
  }
  std::uint32_t watched = 0;
  for (const Rule& rule : rules) {
    for (const std::string& call : rule.calls) watched |= bitOf(call);
  }
  State& faults = state();
  std::lock_guard lock(faults.mutex);
  faults.rules = std::move(rules);
  faults.logPath = std::move(logPath);
  watchedCalls.store(watched, std::memory_order_release);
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

// What a call is: the names it answers to (a second one, or none) and the paths it concerns.
// A call no rule names allocates nothing: a signal handler may make it.
struct Call {
  std::array<const char*, 2> names{};
  std::string path;
  std::string otherPath;
};

struct Decision {
  Effect effect;
  int error = 0;
  int delayFromMs = 0;
  int delayToMs = 0;
  std::string awaited;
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
      for (const char* callName : call.names) named = named || (callName && name == callName);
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
                          .delayToMs = rule.delayToMs,
                          .awaited = rule.awaited};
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
    case Effect::await: {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (::access(decision->awaited.c_str(), F_OK) != 0 &&
             std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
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
  bool watched = false;
  for (const char* name : call.names) watched = watched || (name && watches(name));
  if (!watched) return std::nullopt;
  const int saved = errno;
  auto decision = decide(call);
  errno = saved;
  return decision;
}

Call descriptorCall(const char* name, int fd) {
  return Call{.names = {name, nullptr},
              .path = watches(name) ? pathOf(fd) : std::string(),
              .otherPath = {}};
}

Call openCall(int folder, const char* path, int flags) {
  Call call{.names = {"open", "openread"}, .path = {}, .otherPath = {}};
  if (flags & O_DIRECTORY) {
    call.names[1] = "opendir";
  } else if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT)) {
    call.names[1] = "openwrite";
  }
  if (watches(call.names[0]) || watches(call.names[1])) call.path = pathAt(folder, path);
  return call;
}

Call pathCall(const char* name, int folder, const char* path, int otherFolder = AT_FDCWD,
              const char* otherPath = nullptr) {
  if (!watches(name)) return Call{.names = {name, nullptr}, .path = {}, .otherPath = {}};
  return Call{.names = {name, nullptr},
              .path = pathAt(folder, path),
              .otherPath = pathAt(otherFolder, otherPath)};
}

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// The real call, made or not, and followed or not by the process's end, as the rules say.
template <typename Real>
auto faulty(Call call, const Real& real) -> decltype(real()) {
  const auto decision = check(std::move(call));
  if (!before(decision)) return -1;
  return after(decision, real());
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
  return faulty(openCall(AT_FDCWD, path, flags),
                [&] { return TARNWICK_NEXT(open)(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return faulty(openCall(AT_FDCWD, path, flags),
                [&] { return TARNWICK_NEXT(open64)(path, flags, mode); });
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return faulty(openCall(folder, path, flags),
                [&] { return TARNWICK_NEXT(openat)(folder, path, flags, mode); });
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return faulty(openCall(folder, path, flags),
                [&] { return TARNWICK_NEXT(openat64)(folder, path, flags, mode); });
}

ssize_t read(int fd, void* bytes, size_t size) {
  return faulty(descriptorCall("read", fd), [&] { return TARNWICK_NEXT(read)(fd, bytes, size); });
}

ssize_t pread64(int fd, void* bytes, size_t size, off64_t offset) {
  return faulty(descriptorCall("read", fd),
                [&] { return TARNWICK_NEXT(pread64)(fd, bytes, size, offset); });
}

ssize_t pread(int fd, void* bytes, size_t size, off_t offset) {
  return faulty(descriptorCall("read", fd),
                [&] { return TARNWICK_NEXT(pread)(fd, bytes, size, offset); });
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
  return faulty(descriptorCall("fsync", fd), [&] { return TARNWICK_NEXT(fsync)(fd); });
}

int fdatasync(int fd) {
  return faulty(descriptorCall("fsync", fd), [&] { return TARNWICK_NEXT(fdatasync)(fd); });
}

int rename(const char* from, const char* to) noexcept {
  return faulty(pathCall("rename", AT_FDCWD, from, AT_FDCWD, to),
                [&] { return TARNWICK_NEXT(rename)(from, to); });
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  return faulty(pathCall("rename", fromFolder, from, toFolder, to),
                [&] { return TARNWICK_NEXT(renameat)(fromFolder, from, toFolder, to); });
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned int flags) noexcept {
  return faulty(pathCall("rename", fromFolder, from, toFolder, to),
                [&] { return TARNWICK_NEXT(renameat2)(fromFolder, from, toFolder, to, flags); });
}

int link(const char* from, const char* to) noexcept {
  return faulty(pathCall("link", AT_FDCWD, from, AT_FDCWD, to),
                [&] { return TARNWICK_NEXT(link)(from, to); });
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  return faulty(pathCall("link", fromFolder, from, toFolder, to),
                [&] { return TARNWICK_NEXT(linkat)(fromFolder, from, toFolder, to, flags); });
}

int unlink(const char* path) noexcept {
  return faulty(pathCall("unlink", AT_FDCWD, path), [&] { return TARNWICK_NEXT(unlink)(path); });
}

int unlinkat(int folder, const char* path, int flags) noexcept {
  return faulty(pathCall("unlink", folder, path),
                [&] { return TARNWICK_NEXT(unlinkat)(folder, path, flags); });
}

int mkdir(const char* path, mode_t mode) noexcept {
  return faulty(pathCall("mkdir", AT_FDCWD, path),
                [&] { return TARNWICK_NEXT(mkdir)(path, mode); });
}

int mkdirat(int folder, const char* path, mode_t mode) noexcept {
  return faulty(pathCall("mkdir", folder, path),
                [&] { return TARNWICK_NEXT(mkdirat)(folder, path, mode); });
}

int flock(int fd, int operation) noexcept {
  Call call = descriptorCall("flock", fd);
  if (watches("flockread") && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    call.names[1] = "flockread";
    if (call.path.empty()) call.path = pathOf(fd);
  }
  return faulty(std::move(call), [&] { return TARNWICK_NEXT(flock)(fd, operation); });
}

int fchmod(int fd, mode_t mode) noexcept {
  return faulty(descriptorCall("fchmod", fd), [&] { return TARNWICK_NEXT(fchmod)(fd, mode); });
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
  return faulty(descriptorCall("fchown", fd),
                [&] { return TARNWICK_NEXT(fchown)(fd, owner, group); });
}

int ftruncate64(int fd, off64_t length) noexcept {
  return faulty(descriptorCall("ftruncate", fd),
                [&] { return TARNWICK_NEXT(ftruncate64)(fd, length); });
}

int ftruncate(int fd, off_t length) noexcept {
  return faulty(descriptorCall("ftruncate", fd),
                [&] { return TARNWICK_NEXT(ftruncate)(fd, length); });
}

// The forms a fortified build calls.
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int folder, const char* path, int flags) { return openat(folder, path, flags); }
int __openat64_2(int folder, const char* path, int flags) {
  return openat64(folder, path, flags);
}

}  // extern "C"
