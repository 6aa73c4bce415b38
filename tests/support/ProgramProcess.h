#pragma once

// The real program started as a process on a home of the test's own, as a person starts it:
// its settings, data and runtime folders in that home, nothing of the machine's.

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace tarnwick::test_support {

// The environment as the system keeps it, byte for byte: a variable whose value is not UTF-8
// stays as it is.
using Environment = std::map<std::string, std::string>;

inline Environment systemEnvironment() {
  Environment environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    const auto equals = variable.find('=');
    if (equals != std::string::npos) environment[variable.substr(0, equals)] = variable.substr(equals + 1);
  }
  return environment;
}

// Where and as whom a run starts: by default in the home's runtime folder, as the test's user.
struct Session {
  std::filesystem::path runtime;  // the runtime folder of another session; empty: the home's
  std::optional<uid_t> user;      // another user, through setpriv (the test runs as root)
};

// A home folder for the program, with the folders it keeps its files in.
class ProgramHome {
 public:
  enum class Layout {
    foldersNamed,  // the environment names each folder, all inside the home
    homeOnly,      // only the home is named: the folders are the desktop's usual ones in it
  };

  // `name`: how the home's folder begins, any bytes but '/'.
  explicit ProgramHome(const std::string& name = "program-home",
                       Layout layout = Layout::foldersNamed)
      : folder_(name), layout_(layout) {
    for (const auto& made : {config(), data(), cache(), runtime()}) {
      std::filesystem::create_directories(made);
    }
    std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
  }

  std::filesystem::path path() const { return folder_.path(); }
  std::filesystem::path config() const { return inHome("config", ".config"); }
  // The application-support folder (XDG_DATA_HOME): the clipboard history is in it.
  std::filesystem::path data() const { return inHome("data", ".local/share"); }
  std::filesystem::path cache() const { return inHome("cache", ".cache"); }
  std::filesystem::path runtime() const { return folder_.path() / "runtime"; }
  std::filesystem::path settings() const { return config() / "app.tarnwick.mac.ini"; }

  // A runtime folder of another session of the user, made the first time.
  std::filesystem::path otherSession(int number) const {
    const std::filesystem::path made = folder_.path() / ("runtime-" + std::to_string(number));
    std::filesystem::create_directories(made);
    std::filesystem::permissions(made, std::filesystem::perms::owner_all);
    return made;
  }

  // The environment of a run of `session`, with failures of the system injected at chosen calls
  // (rules as support/faults/SystemFaults.h has them; none when `faults` is empty).
  Environment environment(const std::string& faults = {}, const Session& session = {}) const {
    Environment environment = systemEnvironment();
    environment["HOME"] = folder_.path();
    for (const char* named : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      environment.erase(named);
    }
    if (layout_ == Layout::foldersNamed) {
      environment["XDG_CONFIG_HOME"] = config();
      environment["XDG_DATA_HOME"] = data();
      environment["XDG_CACHE_HOME"] = cache();
    }
    environment["XDG_RUNTIME_DIR"] = session.runtime.empty() ? runtime() : session.runtime;
    environment["QT_QPA_PLATFORM"] = "offscreen";
    if (faults.empty()) return environment;
    environment["LD_PRELOAD"] = TARNWICK_FAULTS_LIBRARY;
    environment["TARNWICK_FAULTS"] = faults;
    // A sanitized program wants its runtime first; the preloaded library only forwards to it.
    std::string& asan = environment["ASAN_OPTIONS"];
    asan = (asan.empty() ? std::string() : asan + ":") + "verify_asan_link_order=0";
    return environment;
  }

  // The socket a running program listens on, in the runtime folder; empty when there is none.
  std::filesystem::path socket() const {
    for (const auto& entry : std::filesystem::directory_iterator(runtime())) {
      if (entry.is_socket() && isProgramSocket(entry.path().filename().string())) return entry.path();
    }
    return {};
  }
  static bool isProgramSocket(std::string_view name) {
    return name.starts_with("tarnwick-") && !name.ends_with(".lock");
  }

  // A fresh file for a run's standard error.
  std::filesystem::path newErrorLog() const {
    static std::atomic<int> runs{0};
    return folder_.path() / ("errors-" + std::to_string(++runs) + ".txt");
  }

  // The copies kept beside the settings file, by name.
  std::vector<std::string> keptCopies() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(config())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("app.tarnwick.mac.ini.unreadable")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path inHome(const char* named, const char* usual) const {
    return folder_.path() / (layout_ == Layout::foldersNamed ? named : usual);
  }

  TemporaryFolder folder_;
  Layout layout_;
};

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Watches a folder for a file to appear under a name (made, or renamed into place), or for the
// events given (IN_DELETE | IN_MOVED_FROM: a file gone from a name).
class FolderWatch {
 public:
  explicit FolderWatch(const std::filesystem::path& folder,
                       std::uint32_t events = IN_CREATE | IN_MOVED_TO)
      : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    ::inotify_add_watch(fd_, folder.c_str(), events);
  }
  ~FolderWatch() { ::close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Waits until a file named `name` appears; false when it did not within `limit`.
  bool waitFor(const std::string& name, std::chrono::milliseconds limit) {
    return waitFor([&](std::string_view appeared) { return appeared == name; }, limit);
  }

  template <typename Matches>
  bool waitFor(Matches matches, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) continue;
      alignas(inotify_event) char buffer[4096];
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && matches(std::string_view(event->name))) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
};

// Sanitized builds start slowly; these limits only end a broken test.
constexpr int kProcessLimitMs = 60'000;
constexpr std::chrono::milliseconds kProcessLimit{kProcessLimitMs};

// What a run of the program wrote to its standard output and error, which goes on to the test's
// standard error once the run is over, so that a failing test shows it.
class ErrorLog {
 public:
  explicit ErrorLog(const ProgramHome& home) : path_(home.newErrorLog()) {}
  ~ErrorLog() { std::cerr << text(); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string text() const { return fileBytes(path_); }

 private:
  std::filesystem::path path_;
};

// How a later start ended: its exit code (-1 when it did not end by itself) and what it wrote
// to its standard error.
struct LaterStart {
  int exitCode = -1;
  std::string errors;
};

inline std::vector<std::string> variables(const Environment& environment) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  return entries;
}

// The program, started as the session's user.
inline std::vector<std::string> programCommand(const Session& session) {
  if (!session.user) return {TARNWICK_PROGRAM_PATH};
  const std::string id = std::to_string(*session.user);
  return {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--",
          TARNWICK_PROGRAM_PATH};
}

// One run of the program.
class ProgramProcess {
 public:
  // `faults`: failures of the system injected into this run (ProgramHome::environment).
  explicit ProgramProcess(const ProgramHome& home, const std::string& faults = {},
                          Session session = {})
      : home_(home),
        session_(std::move(session)),
        runtime_(session_.runtime.empty() ? home.runtime() : session_.runtime),
        errors_(home),
        process_(programCommand(session_), variables(home.environment(faults, session_)),
                 errors_.path()) {}
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  pid_t pid() const { return process_.pid(); }
  bool running() { return !process_.ended(std::chrono::milliseconds(0)); }
  // What it has written to its standard output and error so far.
  std::string errors() const { return errors_.text(); }

  // Whether the program runs its event loop: once it holds the home (its socket appears), a
  // later start (with `laterFaults` injected) hands over to it and ends at once, which only the
  // running loop can make happen. False as soon as the program has ended.
  bool ready(const std::string& laterFaults = {}) {
    const auto deadline = std::chrono::steady_clock::now() + kProcessLimit;
    while (!runtime_.waitFor(ProgramHome::isProgramSocket, std::chrono::milliseconds(100))) {
      if (!running() || std::chrono::steady_clock::now() > deadline) return false;
    }
    return handOver(home_, laterFaults, session_) == 0;
  }

  // Whether it ended by itself within `limit`; exitCode() says how.
  bool ended(std::chrono::milliseconds limit) { return process_.ended(limit); }
  int exitCode() const { return process_.exitCode(); }

  // Stops it as the system asks a program to quit; true when it ended on its own, with success.
  bool terminate() {
    process_.signal(SIGTERM);
    return process_.ended(kProcessLimit) && process_.exitCode() == 0;
  }
  void kill() {
    process_.signal(SIGKILL);
    process_.ended(kProcessLimit);
  }
  // Waits for it to end by itself; true when it was killed (by an injected fault, say).
  bool endsKilled() {
    return process_.ended(kProcessLimit) && process_.killed();
  }

  // A later start on the same home; its exit code, or -1 when it did not end by itself.
  static int handOver(const ProgramHome& home, const std::string& faults = {},
                      const Session& session = {}) {
    return laterStart(home, faults, session).exitCode;
  }

  static LaterStart laterStart(const ProgramHome& home, const std::string& faults = {},
                               const Session& session = {}) {
    const ErrorLog errors(home);
    ChildProcess later(programCommand(session), variables(home.environment(faults, session)),
                       errors.path());
    later.ended(kProcessLimit);
    return {.exitCode = later.exitCode(), .errors = errors.text()};
  }

 private:
  const ProgramHome& home_;
  Session session_;
  FolderWatch runtime_;  // made before the program starts, so that no event is missed
  ErrorLog errors_;
  ChildProcess process_;  // killed when this goes, if it still runs
};

}  // namespace tarnwick::test_support
