// Stands in front of the C library's file calls and fails, delays, crashes or records chosen
// ones; see SystemFaults.h for the rules. Each stand-in finds the next definition of its call
// (the C library's, or a sanitizer's in front of it) and forwards to it.
//
// A signal handler may make any of these calls at any moment, on a thread that is in the middle
// of another one: nothing on the way of a call allocates or takes a lock, except the record
// lock, which a thread never waits for while it holds it (a call made on a thread that is
// already inside the library, as a handler's is, goes straight through).

#include "support/faults/SystemFaults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#include "support/faults/CallRecord.h"
#include "support/faults/FaultRuleSet.h"

namespace {

using namespace tarnwick::faults;

// --- The next definitions of the calls ----------------------------------------------------------

#define TARNWICK_REAL_CALLS(X)                                                                     \
  X(open) X(open64) X(openat) X(openat64) X(fopen) X(fopen64) X(opendir) X(read) X(pread)        \
  X(pread64) X(write) X(pwrite) X(pwrite64) X(fsync) X(fdatasync) X(rename) X(renameat)          \
  X(renameat2) X(link) X(linkat) X(unlink) X(unlinkat) X(rmdir) X(remove) X(mkdir) X(mkdirat)    \
  X(flock) X(fchmod) X(fchown) X(ftruncate) X(ftruncate64) X(mmap) X(mmap64)

enum class Real {
#define TARNWICK_ENUMERATOR(name) name,
  TARNWICK_REAL_CALLS(TARNWICK_ENUMERATOR)
#undef TARNWICK_ENUMERATOR
  count
};

const char* const kRealNames[] = {
#define TARNWICK_NAME(name) #name,
    TARNWICK_REAL_CALLS(TARNWICK_NAME)
#undef TARNWICK_NAME
};

std::atomic<void*> realFunctions[static_cast<int>(Real::count)];

void* realFunction(Real which) {
  auto& slot = realFunctions[static_cast<int>(which)];
  void* found = slot.load(std::memory_order_acquire);
  if (!found) {
    found = ::dlsym(RTLD_NEXT, kRealNames[static_cast<int>(which)]);
    slot.store(found, std::memory_order_release);
  }
  return found;
}

#define TARNWICK_NEXT(name) (reinterpret_cast<decltype(&::name)>(realFunction(Real::name)))

// --- The rules in force -------------------------------------------------------------------------

std::atomic<const RuleSet*> currentRules{nullptr};

const RuleSet* rules() { return currentRules.load(std::memory_order_acquire); }

void setRules(const char* text) {
  // Replaced sets stay: a call may still be reading one.
  static std::mutex replacing;
  static auto* const retired = new std::vector<const RuleSet*>();
  const RuleSet* set = text && *text ? parseRules(text) : nullptr;
  std::lock_guard lock(replacing);
  if (const RuleSet* old = currentRules.exchange(set, std::memory_order_acq_rel)) {
    retired->push_back(old);
  }
}

__attribute__((constructor)) void start() {
  // Found now rather than at a first call that a signal handler might make.
  for (int at = 0; at < static_cast<int>(Real::count); ++at) realFunction(static_cast<Real>(at));
  setRules(std::getenv("TARNWICK_FAULTS"));
}

// Whether this thread is inside a stand-in already: a call its signal handler makes meanwhile
// goes straight through.
__attribute__((tls_model("initial-exec"))) thread_local bool insideLibrary = false;

class Inside {
 public:
  Inside() : nested_(insideLibrary) { insideLibrary = true; }
  ~Inside() {
    if (!nested_) insideLibrary = false;
  }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
  bool nested() const { return nested_; }

 private:
  bool nested_;
};

// Held while a recorded call is made and written down, so that the record's order is the calls'.
std::mutex& recordLock() {
  static auto* const lock = new std::mutex();
  return *lock;
}

// --- Paths --------------------------------------------------------------------------------------

// A path in a buffer of its own; cut short (but still null-terminated) when longer.
struct PathText {
  char text[PATH_MAX] = {0};
  std::size_t length = 0;

  void append(const char* more, std::size_t size) {
    const std::size_t room = sizeof text - 1 - length;
    if (size > room) size = room;
    std::memcpy(text + length, more, size);
    length += size;
    text[length] = '\0';
  }
  void append(const char* more) { append(more, std::strlen(more)); }
};

void descriptorPath(int fd, PathText& out) {
  char link[32] = "/proc/self/fd/";
  char digits[12];
  int count = 0;
  unsigned value = static_cast<unsigned>(fd);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  std::size_t at = std::strlen(link);
  while (count > 0) link[at++] = digits[--count];
  link[at] = '\0';
  const ssize_t length = ::readlink(link, out.text, sizeof out.text - 1);
  out.length = length > 0 ? static_cast<std::size_t>(length) : 0;
  out.text[out.length] = '\0';
}

void pathAt(int folder, const char* path, PathText& out) {
  if (!path) return;
  if (path[0] != '/') {
    if (folder == AT_FDCWD) {
      if (::getcwd(out.text, sizeof out.text)) out.length = std::strlen(out.text);
    } else {
      descriptorPath(folder, out);
    }
    out.append("/");
  }
  out.append(path);
}

// --- What a call is, and what the rules make of it ----------------------------------------------

struct Call {
  const char* name = "";  // as a log line gives it
  std::uint32_t names = 0;
  bool nameTaken = false;  // a call that makes a name which is there: the system says EEXIST first
  bool halve = false;      // a write writes half its bytes
  PathText path;
  PathText otherPath;
};

struct Decision {
  const RuleSet* set = nullptr;
  const Rule* decides = nullptr;  // the rule whose effect applies, if any
  bool record = false;
};

void writeLog(const RuleSet& set, const Call& call) {
  if (set.logPath.empty()) return;
  char line[2 * PATH_MAX + 32];
  std::size_t used = 0;
  const auto put = [&](const char* text, std::size_t size) {
    if (size > sizeof line - used) size = sizeof line - used;
    std::memcpy(line + used, text, size);
    used += size;
  };
  put(call.name, std::strlen(call.name));
  put(" ", 1);
  put(call.path.text, call.path.length);
  if (call.otherPath.length > 0) {
    put(" ", 1);
    put(call.otherPath.text, call.otherPath.length);
  }
  put("\n", 1);
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, set.logPath.c_str(),
                                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd < 0) return;
  ::syscall(SYS_write, fd, line, used);
  ::syscall(SYS_close, fd);
}

Decision decide(const RuleSet& set, const Call& call) {
  Decision decision{.set = &set};
  for (const Rule& rule : set.rules) {
    if (!rule.names(call.names, call.path.text, call.otherPath.text)) continue;
    const unsigned long count = rule.matched.fetch_add(1, std::memory_order_relaxed) + 1;
    const bool due = rule.andLater ? count >= rule.from : count == rule.from;
    if (!due) continue;
    if (rule.effect == Effect::log) {
      writeLog(set, call);
    } else if (rule.effect == Effect::record) {
      decision.record = true;
    } else if (!decision.decides) {
      decision.decides = &rule;
    }
  }
  return decision;
}

void sleepMilliseconds(long milliseconds) {
  timespec left{.tv_sec = milliseconds / 1000, .tv_nsec = (milliseconds % 1000) * 1'000'000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// A random number in [from, to], without a lock or a generator per thread.
long randomIn(long from, long to) {
  static std::atomic<std::uint64_t> state{static_cast<std::uint64_t>(::time(nullptr))};
  std::uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return to <= from ? from : from + static_cast<long>(z % static_cast<std::uint64_t>(to - from + 1));
}

// Applies what happens before the call; false when the call is not to be made (errno is set).
bool before(const Decision& decision, Call& call) {
  const Rule* rule = decision.decides;
  if (!rule) return true;
  switch (rule->effect) {
    case Effect::fail:
      // A name that is taken gives EEXIST on any disk, before it is written to.
      if (call.nameTaken) return true;
      errno = rule->error;
      return false;
    case Effect::delay:
      sleepMilliseconds(randomIn(rule->delayFromMs, rule->delayToMs));
      return true;
    case Effect::await:
      for (int waited = 0; waited < 60'000 && ::access(rule->awaited.c_str(), F_OK) != 0; ++waited) {
        sleepMilliseconds(1);
      }
      return true;
    case Effect::shortWrite:
      call.halve = true;
      return true;
    case Effect::kill:
      ::kill(::getpid(), SIGKILL);
      return false;
    default:
      return true;
  }
}

void after(const Decision& decision) {
  if (decision.decides && decision.decides->effect == Effect::killAfter) ::kill(::getpid(), SIGKILL);
}

template <typename Result>
Result failure() {
  if constexpr (std::is_pointer_v<Result>) {
    return nullptr;
  } else {
    return static_cast<Result>(-1);
  }
}

// A call's stand-in: `describe(call, watched)` names it (and finds its paths only when some rule
// watches it), `real()` makes it, and `recorded(recordFd, real)` makes it and writes down what it
// did, when a record rule is due.
template <typename Result, typename Describe, typename Make, typename Recorded>
Result faulty(Call& call, Describe describe, Make real, Recorded recorded) {
  const Inside inside;
  if (inside.nested()) return real();
  const RuleSet* set = rules();
  if (!set) return real();
  const int saved = errno;
  describe(call, set->watched);
  if ((call.names & set->watched) == 0) {
    errno = saved;
    return real();
  }
  const Decision decision = decide(*set, call);
  errno = saved;
  if (!before(decision, call)) return failure<Result>();
  Result result;
  if (decision.record && set->recordFd >= 0) {
    const std::lock_guard lock(recordLock());
    result = recorded(set->recordFd, real);
  } else {
    result = real();
  }
  after(decision);
  return result;
}

// For the calls that change nothing a power loss could undo.
constexpr auto kNotRecorded = [](int, const auto& real) { return real(); };

std::uint64_t inodeOf(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

bool isRegular(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// --- Opening ------------------------------------------------------------------------------------

// Whether the folder a path names a file in is there.
bool folderExists(const PathText& path) {
  PathText folder;
  const char* slash = std::strrchr(path.text, '/');
  if (!slash) return false;
  folder.append(path.text, slash == path.text ? 1 : static_cast<std::size_t>(slash - path.text));
  struct stat status {};
  return ::stat(folder.text, &status) == 0 && S_ISDIR(status.st_mode);
}

// An open writes to the disk when it opens for writing, truncates, or makes a file; an O_CREAT
// open of a file that is there reads, as on a read-only disk, where it succeeds, and one in a
// folder that is missing makes nothing.
void describeOpen(Call& call, std::uint32_t watched, int folder, const char* path, int flags) {
  call.name = "open";
  call.names = kOpen;
  if ((watched & (kOpen | kOpenRead | kOpenWrite | kOpenDir)) == 0) return;
  const bool exclusive = (flags & O_CREAT) && (flags & O_EXCL);
  struct stat status {};
  const bool there =
      ::fstatat(folder, path, &status, (exclusive || (flags & O_NOFOLLOW)) ? AT_SYMLINK_NOFOLLOW : 0) == 0;
  pathAt(folder, path, call.path);
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    call.names |= kOpenWrite;  // an unnamed file made in the folder
  } else if (flags & O_DIRECTORY) {
    call.names |= kOpenDir;
  } else if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) ||
             ((flags & O_CREAT) && !there && folderExists(call.path))) {
    call.names |= kOpenWrite;
  } else {
    call.names |= kOpenRead;
  }
  call.nameTaken = exclusive && there;
}

// Writes down the file an open made, or emptied.
template <typename Open>
int recordedOpen(int recordFd, const Open& real, const Call& call, int folder, const char* path,
                 int flags) {
  struct stat status {};
  const bool there = ::fstatat(folder, path, &status, 0) == 0;
  const int fd = real();
  if (fd < 0 || !isRegular(fd)) return fd;
  if ((flags & O_CREAT) && !there) {
    CallRecord(recordFd, "create").number(inodeOf(fd)).path(call.path.text);
  } else if ((flags & O_TRUNC) && (flags & O_ACCMODE) != O_RDONLY) {
    CallRecord(recordFd, "truncate").number(inodeOf(fd)).number(0);
  }
  return fd;
}

template <typename Open>
int faultyOpen(int folder, const char* path, int flags, const Open& real) {
  Call call;
  return faulty<int>(
      call, [&](Call& c, std::uint32_t watched) { describeOpen(c, watched, folder, path, flags); },
      real,
      [&](int recordFd, const auto& make) {
        return recordedOpen(recordFd, make, call, folder, path, flags);
      });
}

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// The flags an fopen mode stands for.
int flagsOfMode(const char* mode) {
  int flags = 0;
  switch (mode[0]) {
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: flags = O_RDONLY; break;
  }
  for (const char* c = mode + 1; *c && *c != ','; ++c) {
    if (*c == '+') flags = (flags & ~O_ACCMODE) | O_RDWR;
    if (*c == 'x') flags |= O_EXCL;
  }
  return flags;
}

template <typename Open>
FILE* faultyFopen(const char* path, const char* mode, const Open& real) {
  const int flags = flagsOfMode(mode);
  Call call;
  return faulty<FILE*>(
      call, [&](Call& c, std::uint32_t watched) { describeOpen(c, watched, AT_FDCWD, path, flags); },
      real,
      [&](int recordFd, const auto& make) {
        FILE* file = nullptr;
        recordedOpen(
            recordFd,
            [&] {
              file = make();
              return file ? ::fileno(file) : -1;
            },
            call, AT_FDCWD, path, flags);
        return file;
      });
}

// --- Calls on a descriptor ----------------------------------------------------------------------

auto onDescriptor(const char* name, std::uint32_t names, int fd) {
  return [=](Call& call, std::uint32_t watched) {
    call.name = name;
    call.names = names;
    if (watched & names) descriptorPath(fd, call.path);
  };
}

// The offset a write() will write at.
off_t currentOffset(int fd) {
  if (::fcntl(fd, F_GETFL) & O_APPEND) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_size : 0;
  }
  return ::lseek(fd, 0, SEEK_CUR);
}

// `write(size)` writes up to `size` bytes at `offset` (-1: the descriptor's own).
template <typename Write>
ssize_t faultyWrite(int fd, const void* bytes, size_t size, off_t offset, const Write& write) {
  Call call;
  return faulty<ssize_t>(
      call, onDescriptor("write", kWrite, fd),
      [&] { return write(call.halve && size > 1 ? size / 2 : size); },
      [&](int recordFd, const auto& make) {
        const off_t at = offset >= 0 ? offset : currentOffset(fd);
        const ssize_t written = make();
        if (written > 0 && isRegular(fd)) {
          CallRecord(recordFd, "write")
              .number(inodeOf(fd))
              .number(static_cast<std::uint64_t>(at))
              .hex(bytes, static_cast<std::size_t>(written));
        }
        return written;
      });
}

template <typename Sync>
int faultySync(int fd, const Sync& real) {
  Call call;
  return faulty<int>(call, onDescriptor("fsync", kFsync, fd), real,
                     [&](int recordFd, const auto& make) {
                       const int result = make();
                       if (result == 0) CallRecord(recordFd, "sync").number(inodeOf(fd));
                       return result;
                     });
}

template <typename Truncate>
int faultyTruncate(int fd, off64_t length, const Truncate& real) {
  Call call;
  return faulty<int>(call, onDescriptor("ftruncate", kFtruncate, fd), real,
                     [&](int recordFd, const auto& make) {
                       const int result = make();
                       if (result == 0 && isRegular(fd)) {
                         CallRecord(recordFd, "truncate")
                             .number(inodeOf(fd))
                             .number(static_cast<std::uint64_t>(length));
                       }
                       return result;
                     });
}

// --- Calls on paths -----------------------------------------------------------------------------

auto onPaths(const char* name, std::uint32_t names, int folder, const char* path,
             int otherFolder = AT_FDCWD, const char* otherPath = nullptr) {
  return [=](Call& call, std::uint32_t watched) {
    call.name = name;
    call.names = names;
    if ((watched & names) == 0) return;
    pathAt(folder, path, call.path);
    pathAt(otherFolder, otherPath, call.otherPath);
  };
}

// A stand-in whose record, once the call succeeded, is `kind` with its paths.
template <typename Make>
int faultyOnPaths(const char* name, std::uint32_t names, const char* kind, int folder,
                  const char* path, int otherFolder, const char* otherPath, const Make& real) {
  Call call;
  return faulty<int>(call, onPaths(name, names, folder, path, otherFolder, otherPath), real,
                     [&](int recordFd, const auto& make) {
                       const int result = make();
                       if (result != 0) return result;
                       CallRecord line(recordFd, kind);
                       line.path(call.path.text);
                       if (call.otherPath.length > 0) line.path(call.otherPath.text);
                       return result;
                     });
}

template <typename Make>
int faultyRename(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags,
                 const Make& real) {
  return faultyOnPaths("rename", kRename, (flags & RENAME_EXCHANGE) ? "exchange" : "rename",
                       fromFolder, from, toFolder, to, real);
}

template <typename Make>
int faultyRemoval(int folder, const char* path, bool isFolder, const Make& real) {
  return isFolder ? faultyOnPaths("rmdir", kRmdir | kUnlink, "rmdir", folder, path, AT_FDCWD,
                                  nullptr, real)
                  : faultyOnPaths("unlink", kUnlink, "unlink", folder, path, AT_FDCWD, nullptr, real);
}

template <typename Make>
int faultyMkdir(int folder, const char* path, const Make& real) {
  Call call;
  return faulty<int>(
      call,
      [&](Call& c, std::uint32_t watched) {
        onPaths("mkdir", kMkdir, folder, path)(c, watched);
        struct stat status {};
        c.nameTaken = (watched & kMkdir) && ::fstatat(folder, path, &status, AT_SYMLINK_NOFOLLOW) == 0;
      },
      real,
      [&](int recordFd, const auto& make) {
        const int result = make();
        struct stat status {};
        if (result == 0 && ::fstatat(folder, path, &status, AT_SYMLINK_NOFOLLOW) == 0) {
          CallRecord(recordFd, "mkdir").number(status.st_ino).path(call.path.text);
        }
        return result;
      });
}

// A mapping reads a file without a read call: a file that a read rule names is never mapped,
// so that a reader that maps files (SQLite with mmap_size) falls back to reading it.
bool readsAreWatched(int fd, int flags) {
  if (fd < 0 || (flags & MAP_ANONYMOUS) || insideLibrary) return false;
  const RuleSet* set = rules();
  if (!set || (set->watched & kRead) == 0) return false;
  PathText path;
  descriptorPath(fd, path);
  for (const Rule& rule : set->rules) {
    if (rule.names(kRead, path.text, nullptr)) return true;
  }
  return false;
}

}  // namespace

extern "C" {

void tarnwick_faults_set(const char* rules) { setRules(rules); }

unsigned long tarnwick_faults_matched(int index) {
  const RuleSet* set = rules();
  if (!set || index < 0 || static_cast<std::size_t>(index) >= set->rules.size()) return 0;
  return set->rules[static_cast<std::size_t>(index)].matched.load();
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return faultyOpen(AT_FDCWD, path, flags, [&] { return TARNWICK_NEXT(open)(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return faultyOpen(AT_FDCWD, path, flags, [&] { return TARNWICK_NEXT(open64)(path, flags, mode); });
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return faultyOpen(folder, path, flags,
                    [&] { return TARNWICK_NEXT(openat)(folder, path, flags, mode); });
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return faultyOpen(folder, path, flags,
                    [&] { return TARNWICK_NEXT(openat64)(folder, path, flags, mode); });
}

// The C library opens these through its own internal calls, which no library can stand in for.
FILE* fopen(const char* path, const char* mode) {
  return faultyFopen(path, mode, [&] { return TARNWICK_NEXT(fopen)(path, mode); });
}

FILE* fopen64(const char* path, const char* mode) {
  return faultyFopen(path, mode, [&] { return TARNWICK_NEXT(fopen64)(path, mode); });
}

DIR* opendir(const char* path) {
  Call call;
  return faulty<DIR*>(
      call,
      [&](Call& c, std::uint32_t watched) {
        describeOpen(c, watched, AT_FDCWD, path, O_RDONLY | O_DIRECTORY);
      },
      [&] { return TARNWICK_NEXT(opendir)(path); }, kNotRecorded);
}

ssize_t read(int fd, void* bytes, size_t size) {
  Call call;
  return faulty<ssize_t>(call, onDescriptor("read", kRead, fd),
                         [&] { return TARNWICK_NEXT(read)(fd, bytes, size); }, kNotRecorded);
}

ssize_t pread64(int fd, void* bytes, size_t size, off64_t offset) {
  Call call;
  return faulty<ssize_t>(call, onDescriptor("read", kRead, fd),
                         [&] { return TARNWICK_NEXT(pread64)(fd, bytes, size, offset); },
                         kNotRecorded);
}

ssize_t pread(int fd, void* bytes, size_t size, off_t offset) {
  Call call;
  return faulty<ssize_t>(call, onDescriptor("read", kRead, fd),
                         [&] { return TARNWICK_NEXT(pread)(fd, bytes, size, offset); },
                         kNotRecorded);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  return faultyWrite(fd, bytes, size, -1,
                     [&](size_t n) { return TARNWICK_NEXT(write)(fd, bytes, n); });
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t offset) {
  return faultyWrite(fd, bytes, size, offset,
                     [&](size_t n) { return TARNWICK_NEXT(pwrite64)(fd, bytes, n, offset); });
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  return faultyWrite(fd, bytes, size, offset,
                     [&](size_t n) { return TARNWICK_NEXT(pwrite)(fd, bytes, n, offset); });
}

int fsync(int fd) { return faultySync(fd, [&] { return TARNWICK_NEXT(fsync)(fd); }); }

int fdatasync(int fd) { return faultySync(fd, [&] { return TARNWICK_NEXT(fdatasync)(fd); }); }

int rename(const char* from, const char* to) noexcept {
  return faultyRename(AT_FDCWD, from, AT_FDCWD, to, 0,
                      [&] { return TARNWICK_NEXT(rename)(from, to); });
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  return faultyRename(fromFolder, from, toFolder, to, 0,
                      [&] { return TARNWICK_NEXT(renameat)(fromFolder, from, toFolder, to); });
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned int flags) noexcept {
  return faultyRename(fromFolder, from, toFolder, to, flags, [&] {
    return TARNWICK_NEXT(renameat2)(fromFolder, from, toFolder, to, flags);
  });
}

int link(const char* from, const char* to) noexcept {
  return faultyOnPaths("link", kLink, "link", AT_FDCWD, from, AT_FDCWD, to,
                       [&] { return TARNWICK_NEXT(link)(from, to); });
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  return faultyOnPaths("link", kLink, "link", fromFolder, from, toFolder, to, [&] {
    return TARNWICK_NEXT(linkat)(fromFolder, from, toFolder, to, flags);
  });
}

int unlink(const char* path) noexcept {
  return faultyRemoval(AT_FDCWD, path, false, [&] { return TARNWICK_NEXT(unlink)(path); });
}

int unlinkat(int folder, const char* path, int flags) noexcept {
  return faultyRemoval(folder, path, (flags & AT_REMOVEDIR) != 0,
                       [&] { return TARNWICK_NEXT(unlinkat)(folder, path, flags); });
}

int rmdir(const char* path) noexcept {
  return faultyRemoval(AT_FDCWD, path, true, [&] { return TARNWICK_NEXT(rmdir)(path); });
}

// The C library's remove, and std::filesystem::remove which calls it, unlink or rmdir through
// the library's internal calls: this is where they can be seen.
int remove(const char* path) noexcept {
  struct stat status {};
  const bool isFolder = !insideLibrary && ::lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
  return faultyRemoval(AT_FDCWD, path, isFolder, [&] { return TARNWICK_NEXT(remove)(path); });
}

int mkdir(const char* path, mode_t mode) noexcept {
  return faultyMkdir(AT_FDCWD, path, [&] { return TARNWICK_NEXT(mkdir)(path, mode); });
}

int mkdirat(int folder, const char* path, mode_t mode) noexcept {
  return faultyMkdir(folder, path, [&] { return TARNWICK_NEXT(mkdirat)(folder, path, mode); });
}

int flock(int fd, int operation) noexcept {
  Call call;
  return faulty<int>(
      call,
      [&](Call& c, std::uint32_t watched) {
        // flockread: on a descriptor not open for writing, as an NFS client refuses an exclusive
        // lock on one.
        const bool readOnly =
            (watched & kFlockRead) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
        onDescriptor("flock", kFlock | (readOnly ? kFlockRead : 0u), fd)(c, watched);
      },
      [&] { return TARNWICK_NEXT(flock)(fd, operation); }, kNotRecorded);
}

int fchmod(int fd, mode_t mode) noexcept {
  Call call;
  return faulty<int>(call, onDescriptor("fchmod", kFchmod, fd),
                     [&] { return TARNWICK_NEXT(fchmod)(fd, mode); }, kNotRecorded);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
  Call call;
  return faulty<int>(call, onDescriptor("fchown", kFchown, fd),
                     [&] { return TARNWICK_NEXT(fchown)(fd, owner, group); }, kNotRecorded);
}

int ftruncate64(int fd, off64_t length) noexcept {
  return faultyTruncate(fd, length, [&] { return TARNWICK_NEXT(ftruncate64)(fd, length); });
}

int ftruncate(int fd, off_t length) noexcept {
  return faultyTruncate(fd, length, [&] { return TARNWICK_NEXT(ftruncate)(fd, length); });
}

// A sanitizer's runtime maps memory while it starts, before this library has found the next
// mmap: such early calls go to the system itself, without a look-up that could call back into
// the runtime.
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
  if (readsAreWatched(fd, flags)) {
    errno = ENODEV;
    return MAP_FAILED;
  }
  if (void* next = realFunctions[static_cast<int>(Real::mmap)].load(std::memory_order_acquire)) {
    return reinterpret_cast<decltype(&::mmap)>(next)(address, length, protection, flags, fd, offset);
  }
  return reinterpret_cast<void*>(
      ::syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd,
             off64_t offset) noexcept {
  if (readsAreWatched(fd, flags)) {
    errno = ENODEV;
    return MAP_FAILED;
  }
  if (void* next = realFunctions[static_cast<int>(Real::mmap64)].load(std::memory_order_acquire)) {
    return reinterpret_cast<decltype(&::mmap64)>(next)(address, length, protection, flags, fd,
                                                        offset);
  }
  return reinterpret_cast<void*>(
      ::syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

// The forms a fortified build calls.
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int folder, const char* path, int flags) { return openat(folder, path, flags); }
int __openat64_2(int folder, const char* path, int flags) {
  return openat64(folder, path, flags);
}

}  // extern "C"
