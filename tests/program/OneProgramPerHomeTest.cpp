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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/ProgramProcess.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using test_support::FolderWatch;
using test_support::LaterStart;
using test_support::ProgramHome;
using test_support::ProgramProcess;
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

// The starts that have not ended by themselves once at most one is left, or the limit has passed.
std::vector<ProgramProcess*> stillRunning(const std::vector<std::unique_ptr<ProgramProcess>>& starts,
                                          std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    std::vector<ProgramProcess*> running;
    for (const auto& start : starts) {
      if (!start->ended(10ms)) running.push_back(start.get());
    }
    if (running.size() <= 1 || std::chrono::steady_clock::now() > deadline) return running;
  }
}

// Starts held at their first lock until every one of them is there, then let go together; each
// waits a random moment before each flock, as preemption would have it.
std::string racingLocks(const std::filesystem::path& gate, int start) {
  return "log=" + (gate / ("at-the-lock-" + std::to_string(start))).string() +
         ";open:.lock:1:log;open:.lock:1:await=" + (gate / "go").string() +
         ";flock:*:*:delay=0-20ms";
}

TEST(OneProgramPerHomeTest, OfManySimultaneousStartsOneRunsAndTheOthersHandOver) {
  constexpr int kStarts = 8;
  ProgramHome home;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const std::filesystem::path gate = home.path() / ("gate-" + std::to_string(round));
    std::filesystem::create_directory(gate);
    FolderWatch arrivals(gate);
    std::vector<std::unique_ptr<ProgramProcess>> starts;
    for (int start = 0; start < kStarts; ++start) {
      starts.push_back(std::make_unique<ProgramProcess>(home, racingLocks(gate, start)));
    }
    int arrived = 0;
    ASSERT_TRUE(arrivals.waitFor([&](std::string_view) { return ++arrived == kStarts; },
                                 std::chrono::milliseconds(test_support::kProcessLimitMs)));
    writeBytes(gate / "go", "");
    const std::vector<ProgramProcess*> running =
        stillRunning(starts, std::chrono::milliseconds(test_support::kProcessLimitMs));
    ASSERT_EQ(running.size(), 1u) << "programs that each believe they are the one";
    for (const auto& start : starts) {
      if (start.get() == running.front()) continue;
      EXPECT_EQ(start->exitCode(), 0) << start->errors();
      EXPECT_EQ(start->errors().find(kAlreadyRunning), std::string::npos) << start->errors();
    }
    ProgramProcess& program = *running.front();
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

// A file at the path of the lock beside the settings that another user holds, or could hold,
// keeps no one from starting.
TEST(OneProgramPerHomeTest, AStrangersFileAtTheLockPathKeepsNoOneOut) {
  constexpr uid_t kStranger = 65534;
  // Puts the stranger's file in place; the descriptor they hold it with, or -1.
  struct Stranger {
    const char* name;
    int (*place)(const std::filesystem::path& lock);
  };
  static const auto heldBy = [](const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
  };
  static const auto strangersFile = [](const std::filesystem::path& file) {
    writeBytes(file, "");
    [[maybe_unused]] const int owned = ::chown(file.c_str(), kStranger, kStranger);
    ::chmod(file.c_str(), 0666);
  };
  const Stranger strangers[] = {
      {"another user's file, open to all, which they hold",
       [](const std::filesystem::path& lock) {
         strangersFile(lock);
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
         strangersFile(theirs);
         std::filesystem::create_symlink(theirs, lock);
         return heldBy(theirs);
       }},
      {"a FIFO",
       [](const std::filesystem::path& lock) {
         ::mkfifo(lock.c_str(), 0666);
         return -1;
       }},
  };
  for (const Stranger& stranger : strangers) {
    SCOPED_TRACE(stranger.name);
    ProgramHome home;
    const int held = stranger.place(homeLock(home));
    {
      ProgramProcess program(home);
      EXPECT_TRUE(program.ready()) << program.errors();
      EXPECT_EQ(program.errors().find(kAlreadyRunning), std::string::npos) << program.errors();
    }
    if (held >= 0) ::close(held);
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

std::size_t openDescriptors(qint64 pid) {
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
