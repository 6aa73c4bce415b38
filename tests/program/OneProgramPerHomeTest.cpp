// The real program started as a person starts it, many times at once, on settings folders that
// refuse to be written or read, beside lock files that strangers put in its way, and with peers of
// its socket that connect and say nothing: one program runs for the home, every later start hands
// over to it, and none is told that a program runs when none does.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ios>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ProgramProcess.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using test_support::FolderWatch;
using test_support::LaterStart;
using test_support::ProgramHome;
using test_support::ProgramProcess;
using test_support::Session;
using test_support::writeBytes;

constexpr const char* kAlreadyRunning = "already running";

std::filesystem::path homeLock(const ProgramHome& home) {
  return home.config() / "app.tarnwick.mac.lock";
}

std::filesystem::path runtimeLock(const ProgramHome& home) {
  for (const auto& entry : std::filesystem::directory_iterator(home.runtime())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("tarnwick-") && name.ends_with(".lock")) return entry.path();
  }
  return {};
}

// The one start still running once every other has ended by itself; none when none runs, or
// several still do when the limit has passed.
ProgramProcess* theOneRunning(const std::vector<std::unique_ptr<ProgramProcess>>& starts) {
  const auto deadline = std::chrono::steady_clock::now() + test_support::kProcessLimit;
  while (true) {
    std::vector<ProgramProcess*> running;
    for (const auto& start : starts) {
      if (!start->ended(10ms)) running.push_back(start.get());
    }
    if (running.size() <= 1 || std::chrono::steady_clock::now() > deadline) {
      return running.size() == 1 ? running.front() : nullptr;
    }
  }
}

// Starts held at their first lock until every one of them is there, then let go together; each
// waits a random moment before each flock, as preemption would have it.
std::string racingLocks(const std::filesystem::path& gate, int start) {
  return "log=" + (gate / ("at-the-lock-" + std::to_string(start))).string() +
         ";open:.lock:1:log;open:.lock:1:await=" + (gate / "go").string() +
         ";flock:*:*:delay=0-20ms";
}

// Makes `count` starts with `start(faults, n)`, each held at its first lock until all are there,
// then lets them go together; none when they did not all arrive.
template <typename Start>
std::vector<std::unique_ptr<ProgramProcess>> letGoTogether(const std::filesystem::path& gate,
                                                           int count, Start start) {
  std::filesystem::create_directory(gate);
  FolderWatch arrivals(gate);
  std::vector<std::unique_ptr<ProgramProcess>> starts;
  for (int n = 0; n < count; ++n) starts.push_back(start(racingLocks(gate, n), n));
  int arrived = 0;
  const bool allThere = arrivals.waitFor([&](std::string_view) { return ++arrived == count; },
                                         std::chrono::milliseconds(test_support::kProcessLimitMs));
  writeBytes(gate / "go", "");
  if (!allThere) starts.clear();
  return starts;
}

TEST(OneProgramPerHomeTest, OfManySimultaneousStartsOneRunsAndTheOthersHandOver) {
  constexpr int kStarts = 8;
  ProgramHome home;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const auto starts = letGoTogether(
        home.path() / ("gate-" + std::to_string(round)), kStarts,
        [&](const std::string& faults, int) { return std::make_unique<ProgramProcess>(home, faults); });
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(kStarts)) << "not all at the lock";
    ProgramProcess* const one = theOneRunning(starts);
    ASSERT_NE(one, nullptr) << "not one program, but none or several that each believe they are";
    for (const auto& start : starts) {
      if (start.get() == one) continue;
      EXPECT_EQ(start->exitCode(), 0) << start->errors();
      EXPECT_EQ(start->errors().find(kAlreadyRunning), std::string::npos) << start->errors();
    }
    ProgramProcess& program = *one;
    EXPECT_TRUE(program.ready()) << "a later start hands over to the one that runs";
    // A crash and a quit leave the locks for the next round's starts to take.
    if (round == 0) {
      program.kill();
    } else {
      EXPECT_TRUE(program.terminate());
    }
  }
}

// Where the lock beside the settings cannot be made or held, the runtime folder's serves.
TEST(OneProgramPerHomeTest, StartsWhateverStateTheSettingsFolderIsIn) {
  struct FolderState {
    const char* name;
    std::string faults;  // CONFIG stands for the settings folder
    bool fileForFolder;  // a file where the settings folder should be
  };
  const FolderState states[] = {
      {"a full disk", "write,fsync,ftruncate,mkdir:CONFIG:*:ENOSPC", false},
      {"a read-only disk", "openwrite,mkdir,rename,link,unlink,fchmod,ftruncate:CONFIG:*:EROFS",
       false},
      {"a folder that may not be read or written", "open,mkdir,rename,link,unlink:CONFIG:*:EACCES",
       false},
      {"a file where the folder should be", "", true},
  };
  for (const FolderState& state : states) {
    SCOPED_TRACE(state.name);
    ProgramHome home;
    if (state.fileForFolder) {
      std::filesystem::remove_all(home.config());
      writeBytes(home.config(), "not a folder\n");
    }
    std::string faults = state.faults;
    if (const auto at = faults.find("CONFIG"); at != std::string::npos) {
      faults.replace(at, 6, home.config().string());
    }
    ProgramProcess program(home, faults);
    EXPECT_TRUE(program.ready(faults)) << program.errors();
    const LaterStart later = ProgramProcess::laterStart(home, faults);
    EXPECT_EQ(later.exitCode, 0) << later.errors;
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.errors().find(kAlreadyRunning), std::string::npos) << program.errors();
    EXPECT_EQ(later.errors.find(kAlreadyRunning), std::string::npos) << later.errors;
  }
}

TEST(OneProgramPerHomeTest, TheLockFilesAreTheUsersAloneAndOutliveThePrograms) {
  ProgramHome home;
  {
    ProgramProcess program(home);
    ASSERT_TRUE(program.ready());
    ASSERT_TRUE(program.terminate());
  }
  for (const std::filesystem::path& lock : {homeLock(home), runtimeLock(home)}) {
    SCOPED_TRACE(lock.string());
    struct stat status {};
    ASSERT_EQ(::lstat(lock.c_str(), &status), 0) << "never removed";
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
  }
}

// Whether a start in another session, while a program runs on the home, ends saying so rather
// than running a second program on the settings file.
::testing::AssertionResult keptOut(const ProgramHome& home, const std::string& faults = {},
                                   Session session = {}) {
  if (session.runtime.empty()) session.runtime = home.otherSession(2);
  ProgramProcess elsewhere(home, faults, std::move(session));
  if (elsewhere.ready()) return ::testing::AssertionFailure() << "a second program runs";
  if (elsewhere.exitCode() != 1 || elsewhere.errors().find(kAlreadyRunning) == std::string::npos) {
    return ::testing::AssertionFailure()
           << "ended with " << elsewhere.exitCode() << ": " << elsewhere.errors();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ownPrivateFile(const std::filesystem::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) return ::testing::AssertionFailure() << "none";
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0600) {
    return ::testing::AssertionFailure() << "mode " << std::oct << status.st_mode << std::dec
                                         << ", owner " << status.st_uid;
  }
  return ::testing::AssertionSuccess();
}

constexpr uid_t kStranger = 65534;

// Holds `file` as another user would who opened it; the descriptor, or -1.
int heldBy(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

// Another user's file, as root can make it (else the user's own).
void strangersFile(const std::filesystem::path& file, mode_t mode) {
  writeBytes(file, "");
  [[maybe_unused]] const int owned = ::chown(file.c_str(), kStranger, kStranger);
  ::chmod(file.c_str(), mode);
}

// What may be found at the path of the lock beside the settings, put there by another user or
// left by a run as another user; placing it gives the descriptor they hold it with, or -1.
struct Stranger {
  const char* name;
  int (*place)(const std::filesystem::path& lock);
};

const Stranger kStrangers[] = {
    {"another user's private file, left by a run of theirs",
     [](const std::filesystem::path& lock) {
       strangersFile(lock, 0600);
       return -1;
     }},
    {"another user's file, open to all, which they hold",
     [](const std::filesystem::path& lock) {
       strangersFile(lock, 0666);
       return heldBy(lock);
     }},
    {"the user's own file left open to others, held by one who opened it then",
     [](const std::filesystem::path& lock) {
       writeBytes(lock, "");
       ::chmod(lock.c_str(), 0644);
       return heldBy(lock);
     }},
    {"a link to another user's file, which they hold",
     [](const std::filesystem::path& lock) {
       const std::filesystem::path theirs = lock.parent_path().parent_path() / "theirs";
       strangersFile(theirs, 0666);
       std::filesystem::create_symlink(theirs, lock);
       return heldBy(theirs);
     }},
    {"a FIFO",
     [](const std::filesystem::path& lock) {
       ::mkfifo(lock.c_str(), 0666);
       return -1;
     }},
};

// A file at the path of the lock beside the settings that another user holds, or could hold,
// keeps no one from starting; the user's folder is theirs, so the file is replaced by one of
// their own, which keeps out a program of another session as before.
TEST(OneProgramPerHomeTest, AStrangersFileAtTheLockPathIsReplacedAndKeepsOtherSessionsOut) {
  for (const Stranger& stranger : kStrangers) {
    SCOPED_TRACE(stranger.name);
    ProgramHome home;
    const int held = stranger.place(homeLock(home));
    {
      ProgramProcess program(home);
      ASSERT_TRUE(program.ready()) << program.errors();
      EXPECT_EQ(program.errors().find(kAlreadyRunning), std::string::npos) << program.errors();
      EXPECT_TRUE(ownPrivateFile(homeLock(home)));
      EXPECT_TRUE(keptOut(home));
    }
    if (held >= 0) ::close(held);
  }
}

// Starts of many sessions let go together on a lock file left by another user, each replacing
// it as soon as it finds it: one runs, and every other is told so.
TEST(OneProgramPerHomeTest, OfStartsOfManySessionsOnAStrangersLockFileOneRuns) {
  constexpr int kStarts = 6;
  for (const Stranger& stranger : kStrangers) {
    SCOPED_TRACE(stranger.name);
    ProgramHome home;
    const int held = stranger.place(homeLock(home));
    const auto starts =
        letGoTogether(home.path() / "gate", kStarts, [&](const std::string& faults, int start) {
          return std::make_unique<ProgramProcess>(
              home, faults + ";rename:*:*:delay=0-5ms",
              Session{.runtime = home.otherSession(start), .user = std::nullopt});
        });
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(kStarts)) << "not all at the lock";
    ProgramProcess* const one = theOneRunning(starts);
    ASSERT_NE(one, nullptr) << "not one program, but none or several that each believe they are";
    for (const auto& start : starts) {
      if (start.get() == one) continue;
      EXPECT_EQ(start->exitCode(), 1) << start->errors();
      EXPECT_NE(start->errors().find(kAlreadyRunning), std::string::npos) << start->errors();
    }
    EXPECT_TRUE(ownPrivateFile(homeLock(home)));
    if (held >= 0) ::close(held);
  }
}

// After the program ran once as root with the user's home, root's lock file is left in the
// user's folder, where the user may neither open nor hold it: two sessions of the user still
// keep each other out.
TEST(OneProgramPerHomeTest, AfterARunAsRootTwoSessionsOfTheUserKeepEachOtherOut) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as root and as a user";
  ProgramHome home;
  {
    ProgramProcess asRoot(home, {}, Session{.runtime = home.otherSession(0), .user = std::nullopt});
    ASSERT_TRUE(asRoot.ready()) << asRoot.errors();
    ASSERT_TRUE(asRoot.terminate());
  }
  // The user's home, with what root left in it.
  const std::filesystem::path rootsLock = homeLock(home);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    if (entry.path() != rootsLock) ::lchown(entry.path().c_str(), kStranger, kStranger);
  }
  ::lchown(home.path().c_str(), kStranger, kStranger);
  struct stat left {};
  ASSERT_EQ(::stat(rootsLock.c_str(), &left), 0);
  ASSERT_EQ(left.st_uid, 0u);
  const Session first{.runtime = home.otherSession(1), .user = kStranger};
  const Session second{.runtime = home.otherSession(2), .user = kStranger};
  for (const auto& runtime : {first.runtime, second.runtime}) {
    ::chown(runtime.c_str(), kStranger, kStranger);
  }
  ProgramProcess program(home, {}, first);
  ASSERT_TRUE(program.ready()) << program.errors();
  EXPECT_TRUE(keptOut(home, {}, second));
  EXPECT_TRUE(program.running());
}

// An NFS client takes flock as a lock of the whole file on the server, and refuses an exclusive
// one on a descriptor open only for reading (EBADF): here that refusal is injected for the
// settings folder, which two machines sharing the home (two runtime folders) both use. A local
// disk would not show whether the lock file is opened for writing.
TEST(OneProgramPerHomeTest, TwoMachinesSharingTheHomeOverNfsKeepEachOtherOut) {
  ProgramHome home;
  const std::string nfs = "flockread:" + home.config().string() + ":*:EBADF";
  ProgramProcess program(home, nfs);
  ASSERT_TRUE(program.ready(nfs)) << program.errors();
  EXPECT_TRUE(keptOut(home, nfs));
  EXPECT_TRUE(program.running());
  EXPECT_EQ(program.errors().find("can't"), std::string::npos) << program.errors();
}

// A start whose lock files cannot even be opened, for want of descriptors, cannot tell whether a
// program runs: it ends, saying why, rather than start a second program beside one.
TEST(OneProgramPerHomeTest, AStartThatCannotTryItsLocksEndsRatherThanRunBesideAProgram) {
  struct Untried {
    const char* name;
    std::string faults;
    bool programRuns;
    bool otherSession;
  };
  const Untried cases[] = {
      {"both locks, beside a program of the session", "open:.lock:*:EMFILE", true, false},
      {"the settings folder's lock, beside a program of another session",
       "open:app.tarnwick.mac.lock:*:ENFILE", true, true},
      {"both locks, with no program running", "open:.lock:*:EMFILE", false, false},
  };
  for (const Untried& untried : cases) {
    SCOPED_TRACE(untried.name);
    ProgramHome home;
    std::unique_ptr<ProgramProcess> program;
    if (untried.programRuns) {
      program = std::make_unique<ProgramProcess>(home);
      ASSERT_TRUE(program->ready()) << program->errors();
    }
    const Session session{
        .runtime = untried.otherSession ? home.otherSession(2) : std::filesystem::path(),
        .user = std::nullopt};
    const LaterStart later = ProgramProcess::laterStart(home, untried.faults, session);
    EXPECT_EQ(later.exitCode, 1) << later.errors;
    EXPECT_NE(later.errors.find("can't tell whether a copy already runs"), std::string::npos)
        << later.errors;
    if (program) {
      EXPECT_TRUE(program->running());
    }
  }
}

// A program answers once its event loop runs, which on a slow machine may take some seconds
// after it has taken the locks; a later start waits for it rather than calling it hung.
TEST(OneProgramPerHomeTest, ALaterStartWaitsForAProgramStillStarting) {
  ProgramHome home;
  // Reading the settings, after the locks are taken, takes six seconds.
  writeBytes(home.settings(), "[General]\n");
  FolderWatch runtime(home.runtime());
  ProgramProcess program(home, "openread:app.tarnwick.mac.ini:1:delay=6000-6000ms");
  ASSERT_TRUE(runtime.waitFor(ProgramHome::isProgramSocket,
                              std::chrono::milliseconds(test_support::kProcessLimitMs)));
  const LaterStart later = ProgramProcess::laterStart(home);
  EXPECT_EQ(later.exitCode, 0) << later.errors;
  EXPECT_TRUE(program.running());
}

// A peer of the program's socket that connects and sends nothing.
class SilentPeer {
 public:
  explicit SilentPeer(const std::filesystem::path& socket)
      : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    // Refused at once (EAGAIN) when the program's queue of connections waiting to be taken is full.
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~SilentPeer() { ::close(fd_); }
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;

  bool connected() const { return connected_; }

  // Whether the program hung up on it within `limit`.
  bool droppedWithin(std::chrono::milliseconds limit) const {
    pollfd ready{.fd = fd_, .events = POLLIN | POLLRDHUP, .revents = 0};
    if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return false;
    char byte = 0;
    const ssize_t got = ::read(fd_, &byte, 1);
    return got == 0 || (got < 0 && errno == ECONNRESET);
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::size_t openDescriptors(pid_t pid) {
  const auto folder = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

TEST(OneProgramPerHomeTest, ASilentPeerIsDroppedWithinAboutASecondAndALaterStartStillHandsOver) {
  ProgramHome home;
  ProgramProcess program(home);
  ASSERT_TRUE(program.ready());
  const auto connected = std::chrono::steady_clock::now();
  const SilentPeer silent(home.socket());
  ASSERT_TRUE(silent.connected());
  EXPECT_EQ(ProgramProcess::handOver(home), 0) << "while the silent peer is held";
  // About a second, with room for a slow (sanitized) program.
  EXPECT_TRUE(silent.droppedWithin(std::chrono::duration_cast<std::chrono::milliseconds>(
      connected + 3s - std::chrono::steady_clock::now())));
  EXPECT_EQ(ProgramProcess::handOver(home), 0);
}

TEST(OneProgramPerHomeTest, ManySilentPeersCostTheProgramNoDescriptors) {
  ProgramHome home;
  ProgramProcess program(home);
  ASSERT_TRUE(program.ready());
  const std::size_t before = openDescriptors(program.pid());
  std::vector<std::unique_ptr<SilentPeer>> silent;
  for (int peer = 0; peer < 300; ++peer) {
    auto connecting = std::make_unique<SilentPeer>(home.socket());
    if (connecting->connected()) silent.push_back(std::move(connecting));
  }
  ASSERT_GT(silent.size(), 20u) << "the program took few peers; the test proves nothing";
  // Once the later start has its answer, the program has taken every peer that came before it.
  EXPECT_EQ(ProgramProcess::handOver(home), 0);
  // A few held at once, and a descriptor or two of the program's own work meanwhile.
  EXPECT_LE(openDescriptors(program.pid()), before + 4 + 4)
      << silent.size() << " silent peers connected";
  for (const auto& peer : silent) {
    ASSERT_TRUE(peer->droppedWithin(5s));
  }
}

}  // namespace
}  // namespace tarnwick
