// The injected failures reach the calls they name, and only those: a test that stages a full
// disk must not pass because the failure never happened, or fail on a file it did not aim at.

#include "support/faults/SystemFaults.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TemporaryFolder.h"

namespace tarnwick {
namespace {

using test_support::FaultRules;
using test_support::TemporaryFolder;

// GoogleTest builds a new fixture object for each test, so files and call counts of one test do
// not reach the next. The tests make their files with file() before they stage rules, because the
// helper's own open and write would otherwise be counted as matches or fail.
class SystemFaultsTest : public ::testing::Test {
 protected:
  // The stream is a temporary, so it is flushed and closed at the end of its statement. The caller
  // gets a path whose five bytes are already written and on which no descriptor is left open.
  std::filesystem::path file(const std::string& name) {
    const auto path = folder_.path() / name;
    std::ofstream(path) << "bytes";
    return path;
  }

  TemporaryFolder folder_{"faults"};
};

// The outcome of one call with errno, 0 when it succeeded.
int errorOf(int result) { return result < 0 ? errno : 0; }

TEST_F(SystemFaultsTest, FailsTheCallsOfTheNamedPathInTheirTurn) {
  const auto settings = file("settings.ini");
  const auto other = file("other.ini");
  // Rules are parted by ";" and each reads calls:pattern:when:effect. "2" strikes the second
  // matching call alone, "3+" the third and those after it. The first rule is the one matched(0)
  // asks about.
  FaultRules rules("rename:settings.ini:2:EACCES;fsync:settings:3+:EIO");

  const auto renamed = folder_.path() / "renamed";
  EXPECT_EQ(errorOf(::rename(other.c_str(), renamed.c_str())), 0) << "another file";
  // Renaming a file onto itself succeeds and changes nothing, so this uses up the rule's first
  // match while settings.ini stays in place for the second.
  EXPECT_EQ(errorOf(::rename(settings.c_str(), settings.c_str())), 0) << "its first rename";
  EXPECT_EQ(errorOf(::rename(settings.c_str(), renamed.c_str())), EACCES) << "its second";
  EXPECT_TRUE(std::filesystem::exists(settings)) << "a failed call changes nothing";
  // The first rename left the other file at `renamed`, so this source exists. It is the rule's
  // third match, past the "2", and so goes through and puts that file at settings.ini.
  EXPECT_EQ(errorOf(::rename(renamed.c_str(), settings.c_str())), 0) << "matched by its target";
  // Three matches: the rename onto itself, the one that failed and the one matched by its target.
  // The rename of other.ini names settings.ini on neither side and is not counted, while a call
  // the rule made fail is.
  EXPECT_EQ(rules.matched(0), 3u);

  const int fd = ::open(settings.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(errorOf(::fsync(fd)), 0);
  EXPECT_EQ(errorOf(::fsync(fd)), 0);
  EXPECT_EQ(errorOf(::fsync(fd)), EIO) << "a descriptor is matched by the path it was opened under";
  // The fourth flush fails as the third did, which tells "3+" from a plain "3".
  EXPECT_EQ(errorOf(::fsync(fd)), EIO);
  ::close(fd);
}

TEST_F(SystemFaultsTest, TellsOpeningsForWritingFromReadingAndFolders) {
  const auto settings = file("settings.ini");
  // One rule may name several calls, parted by commas. `openread` is not among them, so the plain
  // open for reading below has to succeed although the pattern and the turn are both "*".
  FaultRules rules("openwrite,opendir:*:*:EROFS");

  const int reading = ::open(settings.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(reading, 0);
  ::close(reading);
  EXPECT_EQ(errorOf(::open(settings.c_str(), O_WRONLY | O_CLOEXEC)), EROFS);
  // O_CREAT makes this an opening for writing although the access mode is read-only, since the
  // file is not there and would have to be made.
  EXPECT_EQ(errorOf(::open((folder_.path() / "new").c_str(), O_RDONLY | O_CREAT, 0600)), EROFS);
  // O_DIRECTORY is what turns a plain open() into the `opendir` of the rule; without it this would
  // be an open for reading, which the rule lets through.
  EXPECT_EQ(errorOf(::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY)), EROFS);
  EXPECT_EQ(errorOf(::openat(AT_FDCWD, settings.c_str(), O_RDWR)), EROFS);
}

TEST_F(SystemFaultsTest, WritesHalfOnAShortWriteAndLogsTheCallsAsked) {
  const auto log = folder_.path() / "calls.log";
  const auto settings = file("settings.ini");
  // The last part, log=..., is no rule but says where the lines of the `log` effect go. The write
  // rule has another effect, so the writes below leave no line in the log.
  FaultRules rules("write:settings.ini:1:short;unlink,mkdir:*:*:log;log=" + log.string());

  const int fd = ::open(settings.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Half of the 8 bytes are written and 4 is returned, as a real short write does, so a caller
  // that ignores the result loses the rest. The rule holds for the first write only, and the next
  // one is whole.
  EXPECT_EQ(::write(fd, "12345678", 8), 4);
  EXPECT_EQ(::write(fd, "12345678", 8), 8);
  ::close(fd);
  // O_TRUNC dropped the five bytes file() wrote, then 4 and 8 bytes were appended at the
  // descriptor's offset: 4 + 8 = 12. A short write that stored all 8 bytes but returned 4 would
  // give 16.
  EXPECT_EQ(std::filesystem::file_size(settings), 12u);

  ::mkdir((folder_.path() / "made").c_str(), 0700);
  ::unlink(settings.c_str());
  std::ifstream in(log);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logged, "mkdir " + (folder_.path() / "made").string() + "\nunlink " + settings.string() +
                        "\n");
  EXPECT_FALSE(std::filesystem::exists(settings)) << "a logged call is made";
}

TEST_F(SystemFaultsTest, RulesEndWithTheirScope) {
  const auto settings = file("settings.ini");
  {
    FaultRules rules("unlink:*:*:EBUSY");
    EXPECT_EQ(errorOf(::unlink(settings.c_str())), EBUSY);
  }
  // The same call on the same file now succeeds, which shows both that the rule is gone and that
  // the refused unlink had left the file in place.
  EXPECT_EQ(errorOf(::unlink(settings.c_str())), 0);
}

TEST_F(SystemFaultsTest, LocksCanBeDelayedAndFailed) {
  const auto lock = file("lock");
  const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    // Both rules name the same call and file, and each keeps its own count. The first flock is
    // delayed by the first rule and still counts for the second, which is why the next flock is
    // number 2 there and fails.
    FaultRules rules("flock:lock:1:delay=1-2ms;flock:lock:2:EAGAIN");
    EXPECT_EQ(errorOf(::flock(fd, LOCK_EX | LOCK_NB)), 0);
    // Locking again through the descriptor that already holds the lock would succeed by itself, so
    // this EAGAIN can only be the rule's.
    EXPECT_EQ(errorOf(::flock(fd, LOCK_EX | LOCK_NB)), EAGAIN);
  }
  ::close(fd);
}

// As an NFS client has it: an exclusive flock wants a descriptor open for writing.
TEST_F(SystemFaultsTest, TellsLocksOnDescriptorsOpenOnlyForReading) {
  const auto lock = file("lock");
  const int readOnly = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  // A second open of the same file, not a dup: flock locks belong to the open file description, so
  // the two descriptors would compete for the lock as two processes do.
  const int forWriting = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  ASSERT_GE(forWriting, 0);
  {
    FaultRules rules("flockread:lock:*:EBADF");
    EXPECT_EQ(errorOf(::flock(readOnly, LOCK_EX | LOCK_NB)), EBADF);
    // This also shows that the refused flock took nothing. Had it locked the file through the
    // other descriptor, this one would get EWOULDBLOCK.
    EXPECT_EQ(errorOf(::flock(forWriting, LOCK_EX | LOCK_NB)), 0);
  }
  ::close(readOnly);
  ::close(forWriting);
}

TEST_F(SystemFaultsTest, HoldsACallUntilAFileAppears) {
  const auto lock = file("lock");
  const auto go = folder_.path() / "go";
  // The first open of the lock file waits until `go` exists. The match is counted before the wait
  // begins, and the loop below relies on that to know that the thread has reached the call.
  FaultRules rules("open:lock:1:await=" + go.string());
  std::atomic<bool> opened{false};
  std::thread start([&] {
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    opened = fd >= 0;
    ::close(fd);
  });
  // Held: the open has not returned while the file is missing.
  while (rules.matched(0) == 0) std::this_thread::yield();
  EXPECT_FALSE(opened);
  // Opening the stream creates the file, and that is what releases the thread; its content does
  // not matter. The result may be read only after the join, since the thread needs a moment to
  // notice the file and store it.
  std::ofstream(go) << "";
  start.join();
  EXPECT_TRUE(opened);
}

using SystemFaultsDeathTest = SystemFaultsTest;

// EXPECT_EXIT runs its statement in a child process, so the rules set there need no scope to end
// them, while what the child did to the folder remains for the parent to look at. If rename
// returned and the statement ran to its end, the expectation would fail. GoogleTest runs suites
// whose names end in DeathTest ahead of the others.
TEST_F(SystemFaultsDeathTest, KillsBeforeOrAfterTheCall) {
  const auto from = file("from");
  const auto to = folder_.path() / "to";
  EXPECT_EXIT(
      {
        tarnwick_faults_set("rename:from:1:kill");
        ::rename(from.c_str(), to.c_str());
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // The file must still be here for the next child too, which renames it for real before it is
  // killed.
  EXPECT_TRUE(std::filesystem::exists(from)) << "killed before renaming";

  EXPECT_EXIT(
      {
        tarnwick_faults_set("rename:from:1:killafter");
        ::rename(from.c_str(), to.c_str());
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(std::filesystem::exists(to)) << "killed after renaming";
}

// A rule the library cannot apply would let a test pass without its failure ever happening.
TEST_F(SystemFaultsDeathTest, ARuleItCannotApplyStopsTheProgramSayingWhy) {
  struct Case {
    const char* rules;
    // A regular expression looked for in what the dying child writes to stderr. It keeps a crash
    // for some other reason from passing as the refusal.
    const char* says;
  };
  // One mistake for each part of a rule: a misspelt call, an unknown error name, a turn of 0, a
  // missing field (three parts where four are wanted), and a `record` effect without the setting
  // that names its file.
  const Case cases[] = {
      {"opne:*:*:EIO", "names a call this library does not know"},
      {"write:*:*:ENOPE", "names no effect this library knows"},
      {"write:*:0:EIO", "counts calls from 1"},
      {"write:*:EIO", "wants calls:pattern:when:effect"},
      {"write:*:*:record", "no record=file says where"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.rules);
    EXPECT_DEATH(tarnwick_faults_set(test.rules), test.says);
  }
}

// --- Calls made through the C library's internals -----------------------------------------------

// One call on a folder of the test's; its outcome: 0, or the error it failed with.
using FolderCall = std::function<int(const std::filesystem::path& folder)>;

// errno is read straight after the failed fopen, before another call can change it. Mode "w"
// empties a file that is there, so a case that uses it must expect the failure or not need the
// bytes afterwards.
int fileOpened(const std::filesystem::path& path, const char* mode) {
  FILE* file = std::fopen(path.c_str(), mode);
  if (!file) return errno;
  std::fclose(file);
  return 0;
}

// On POSIX systems the value of an error from std::filesystem is the errno number, so the cases
// can compare it with the same constants as the plain calls.
int errorOf(const std::error_code& error) { return error.value(); }

// A folder with a file, an empty folder and a folder holding a file.
void fillFolder(const std::filesystem::path& folder) {
  // Both kinds of user fill the folder first and make it read-only or put it under rules
  // afterwards; the other way round these writes would themselves be refused.
  std::ofstream(folder / "file") << "bytes";
  std::filesystem::create_directory(folder / "empty");
  std::filesystem::create_directory(folder / "sub");
  std::ofstream(folder / "sub" / "inner") << "bytes";
}

// With the folder /tmp/x, "unlink:FOLDER/sub:*:EBUSY" becomes "unlink:/tmp/x/sub:*:EBUSY". The
// full path in the pattern keeps a rule off files elsewhere that happen to have the same name.
std::string forFolder(std::string rules, const std::filesystem::path& folder) {
  for (auto at = rules.find("FOLDER"); at != std::string::npos; at = rules.find("FOLDER")) {
    rules.replace(at, 6, folder.string());
  }
  return rules;
}

// The C library opens and removes for fopen, opendir and remove (and so for std::filesystem)
// through its own internal calls, which no library can stand in for: the stand-ins are at those
// functions themselves.
TEST_F(SystemFaultsTest, ReachesTheCallsTheCLibraryMakesThroughItsOwnInternals) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::string rules;  // FOLDER stands for the folder
    FolderCall call;
    int expected;
    // A path relative to the folder, looked up after the rules have ended. It shows that the error
    // was given instead of the call and not after it.
    const char* stays;  // what the failed call left where it was
  };
  const Case cases[] = {
      {"fopen to read", "openread:FOLDER/file:*:EACCES",
       [](const fs::path& at) { return fileOpened(at / "file", "r"); }, EACCES, "file"},
      {"fopen to write a new file", "openwrite:FOLDER:*:ENOSPC",
       [](const fs::path& at) { return fileOpened(at / "new", "w"); }, ENOSPC, "file"},
      {"opendir", "opendir:FOLDER:*:EACCES",
       [](const fs::path& at) {
         DIR* listing = ::opendir(at.c_str());
         if (!listing) return errno;
         ::closedir(listing);
         return 0;
       },
       EACCES, "file"},
      {"std::filesystem::directory_iterator", "opendir:FOLDER:*:EACCES",
       [](const fs::path& at) {
         std::error_code error;
         fs::directory_iterator listing(at, error);
         return errorOf(error);
       },
       EACCES, "file"},
      {"remove of a file", "unlink:FOLDER:*:EBUSY",
       [](const fs::path& at) { return std::remove((at / "file").c_str()) == 0 ? 0 : errno; }, EBUSY,
       "file"},
      {"remove of a folder", "rmdir:FOLDER:*:EBUSY",
       [](const fs::path& at) { return std::remove((at / "empty").c_str()) == 0 ? 0 : errno; },
       EBUSY, "empty"},
      {"std::filesystem::remove of a file", "unlink:FOLDER:*:EBUSY",
       [](const fs::path& at) {
         std::error_code error;
         fs::remove(at / "file", error);
         return errorOf(error);
       },
       EBUSY, "file"},
      {"std::filesystem::remove of a folder", "rmdir:FOLDER:*:EBUSY",
       [](const fs::path& at) {
         std::error_code error;
         fs::remove(at / "empty", error);
         return errorOf(error);
       },
       EBUSY, "empty"},
      {"std::filesystem::remove_all", "unlink:FOLDER/sub:*:EBUSY",
       [](const fs::path& at) {
         // The rule covers only what lies in or under `sub`, and the error comes from removing the
         // file inside it. The error_code form reports that instead of throwing.
         std::error_code error;
         fs::remove_all(at / "sub", error);
         return errorOf(error);
       },
       EBUSY, "sub/inner"},
      {"rmdir", "rmdir:FOLDER:*:EBUSY",
       [](const fs::path& at) { return ::rmdir((at / "empty").c_str()) == 0 ? 0 : errno; }, EBUSY,
       "empty"},
      {"unlinkat of a folder, which unlink names too", "unlink:FOLDER:*:EBUSY",
       [](const fs::path& at) {
         // AT_REMOVEDIR makes unlinkat act as rmdir, yet a rule that names only `unlink` has to
         // catch it as well.
         return ::unlinkat(AT_FDCWD, (at / "empty").c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
       },
       EBUSY, "empty"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case gets a folder of its own, because a case whose failure did not happen really
    // removes or empties something, and the cases after it would then fail for the wrong reason.
    const TemporaryFolder folder("faults-internal");
    fillFolder(folder.path());
    {
      FaultRules rules(forFolder(test.rules, folder.path()));
      EXPECT_EQ(test.call(folder.path()), test.expected);
      // The expected error alone could come from the system itself. A match shows that the rule
      // saw the call. It is "at least 1" because one library function may make several matching
      // calls.
      EXPECT_GE(rules.matched(0), 1u);
    }
    EXPECT_TRUE(fs::exists(folder.path() / test.stays)) << "a failed call changes nothing";
    // This matters to the case that opens a new file for writing: a refusal that came after the
    // file was made would leave it behind. The other cases never make one.
    EXPECT_FALSE(fs::exists(folder.path() / "new"));
  }
}

// --- A read-only disk ---------------------------------------------------------------------------

const char* const kReadOnlyRules =
    "openwrite,mkdir,rename,link,unlink,rmdir,ftruncate:FOLDER:*:EROFS";

// The mode 0600 counts only when the flags create a file, with O_CREAT or O_TMPFILE, and is
// ignored otherwise. A descriptor that was got is closed at once, as only the answer is wanted.
int opened(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

int outcome(int result) { return result == 0 ? 0 : errno; }

struct ReadOnlyCase {
  const char* name;
  // Run once on a folder under rules and once on a real mount, so a case may rely on nothing but
  // the folder it is given and what fillFolder put there.
  FolderCall call;
  int expected;  // as the kernel answers on a read-only mount
};

std::vector<ReadOnlyCase> readOnlyCases() {
  namespace fs = std::filesystem;
  // Two tests share this list, so an expectation holds only if the rules and the kernel agree on
  // it. The kernel looks at the path before it looks at the mount: a file that is there may be
  // opened with O_CREAT (0), O_EXCL finds it (EEXIST), a missing parent gives ENOENT. EROFS is
  // left for the calls that would have had to change something.
  return {
      {"an O_CREAT open of a file that is there, as for a lock file",
       [](const fs::path& at) { return opened(at / "file", O_RDONLY | O_CREAT); }, 0},
      {"an exclusive O_CREAT open of a file that is there",
       [](const fs::path& at) { return opened(at / "file", O_WRONLY | O_CREAT | O_EXCL); }, EEXIST},
      {"an O_CREAT open of a new file",
       [](const fs::path& at) { return opened(at / "new", O_RDONLY | O_CREAT); }, EROFS},
      {"an O_CREAT open in a missing folder",
       [](const fs::path& at) { return opened(at / "missing" / "new", O_RDONLY | O_CREAT); }, ENOENT},
      {"an O_CREAT open of a folder",
       [](const fs::path& at) { return opened(at / "empty", O_RDONLY | O_CREAT); }, EISDIR},
      {"an open for writing", [](const fs::path& at) { return opened(at / "file", O_WRONLY); },
       EROFS},
      {"an open that truncates",
       [](const fs::path& at) { return opened(at / "file", O_RDONLY | O_TRUNC); }, EROFS},
      {"an open for reading", [](const fs::path& at) { return opened(at / "file", O_RDONLY); }, 0},
      {"an unnamed file made in a folder",
       [](const fs::path& at) { return opened(at / "empty", O_RDWR | O_TMPFILE); }, EROFS},
      {"a folder opened", [](const fs::path& at) { return opened(at / "empty", O_RDONLY | O_DIRECTORY); },
       0},
      {"fopen to write", [](const fs::path& at) { return fileOpened(at / "file", "w"); }, EROFS},
      {"fopen to read", [](const fs::path& at) { return fileOpened(at / "file", "r"); }, 0},
      {"mkdir", [](const fs::path& at) { return outcome(::mkdir((at / "new").c_str(), 0700)); },
       EROFS},
      {"mkdir of a folder that is there",
       [](const fs::path& at) { return outcome(::mkdir((at / "empty").c_str(), 0700)); }, EEXIST},
      {"rename",
       [](const fs::path& at) {
         return outcome(::rename((at / "file").c_str(), (at / "renamed").c_str()));
       },
       EROFS},
      {"link",
       [](const fs::path& at) { return outcome(::link((at / "file").c_str(), (at / "linked").c_str())); },
       EROFS},
      {"unlink", [](const fs::path& at) { return outcome(::unlink((at / "file").c_str())); }, EROFS},
      {"rmdir", [](const fs::path& at) { return outcome(::rmdir((at / "empty").c_str())); }, EROFS},
      {"remove", [](const fs::path& at) { return outcome(std::remove((at / "file").c_str())); },
       EROFS},
      {"std::filesystem::remove",
       [](const fs::path& at) {
         std::error_code error;
         fs::remove(at / "file", error);
         return errorOf(error);
       },
       EROFS},
  };
}

TEST_F(SystemFaultsTest, RulesOfEROFSAnswerAsAReadOnlyMount) {
  for (const ReadOnlyCase& test : readOnlyCases()) {
    SCOPED_TRACE(test.name);
    const TemporaryFolder folder("faults-read-only");
    fillFolder(folder.path());
    // Declared after the folder and so destroyed before it: the rules no longer apply when the
    // folder's own destructor runs.
    FaultRules rules(forFolder(kReadOnlyRules, folder.path()));
    // Some cases expect 0, EEXIST, ENOENT or EISDIR, so rules that answered EROFS to each call
    // they name would fail here.
    EXPECT_EQ(test.call(folder.path()), test.expected) << std::strerror(test.expected);
  }
}

// The answers above, asked of a real read-only mount: a tmpfs mounted in a mount namespace of a
// child process's own, filled, and mounted again read-only. Only root may.
TEST_F(SystemFaultsTest, AReadOnlyMountAnswersAsTheRulesDo) {
  // Built before the fork, so that parent and child hold the same cases in the same order. The
  // child sends bare numbers, and only their position tells which case they belong to.
  const std::vector<ReadOnlyCase> cases = readOnlyCases();
  const auto mountPoint = folder_.path() / "mount";
  std::filesystem::create_directory(mountPoint);
  int results[2];
  ASSERT_EQ(::pipe(results), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(results[0]);
    // Each answer is one int in the machine's own layout, which the parent, a process of the same
    // program, reads back at the same size. The few dozen ints fit in a pipe's buffer, so the
    // child does not wait for its reader.
    const auto report = [&](int value) {
      [[maybe_unused]] const ssize_t written = ::write(results[1], &value, sizeof value);
    };
    // The order matters: first a mount namespace of its own, then all mounts in it made private,
    // since shared ones would pass the new mount on to the parent's namespace. Only then is the
    // tmpfs mounted. The chain stops at the first failure, so errno is that step's, and the mount
    // goes away with the child.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tarnwick-read-only", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
      // Setup errors go out negative and the cases' answers are 0 or positive, so the parent can
      // tell a missing privilege (-EPERM) from an answer. _exit leaves without running the test
      // program's exit handlers a second time.
      report(-errno);
      ::_exit(0);
    }
    fillFolder(mountPoint);
    if (::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      report(-errno);
      ::_exit(0);
    }
    // A leading 0 says that the mount stands; the parent expects it ahead of the answers.
    report(0);
    // All cases run on the one mount, one after another. That works because a read-only mount lets
    // none of them change what the next one finds.
    for (const ReadOnlyCase& test : cases) report(test.call(mountPoint));
    ::_exit(0);
  }
  ::close(results[1]);
  // The parent closed its own writing end just before this. Otherwise the reads below would never
  // come to the end of the pipe, even after the child has gone.
  std::vector<int> answers;
  int value = 0;
  while (::read(results[0], &value, sizeof value) == sizeof value) answers.push_back(value);
  ::close(results[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_FALSE(answers.empty()) << "the child ended before it answered";
  if (answers.front() < 0) {
    GTEST_SKIP() << "no read-only mount to compare with (mounting a tmpfs in a namespace of its "
                    "own needs root and CAP_SYS_ADMIN): "
                 << std::strerror(-answers.front());
  }
  // One leading 0 plus one answer for each case. A child that died on the way leaves fewer, and
  // comparing on would read past the end.
  ASSERT_EQ(answers.size(), cases.size() + 1);
  for (std::size_t at = 0; at < cases.size(); ++at) {
    EXPECT_EQ(answers[at + 1], cases[at].expected)
        << cases[at].name << ": " << std::strerror(answers[at + 1]);
  }
}

// --- Signal handlers ----------------------------------------------------------------------------

int handlerTarget = -1;

void writeFromHandler(int) {
  // The signal may arrive between a failed call and the moment the interrupted code reads errno.
  // Without putting it back, that code would see the error of the handler's write.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(handlerTarget, &byte, 1);
  errno = saved;
}

// Whether a child that runs `body` ends by itself, with status 0, within a minute.
bool childEndsWell(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  // A process descriptor becomes readable when the process ends, so poll can wait for the child
  // with a time limit, which waitpid does not offer.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  pollfd ready{.fd = ended, .events = POLLIN, .revents = 0};
  const bool done = ::poll(&ready, 1, 60'000) == 1;
  // SIGKILL cannot be caught or blocked, so even a child that hangs ends here and the waitpid
  // below returns.
  if (!done) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ended);
  return done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A program's signal handler writes (to its signal pipe, say) at any moment, also while the
// thread it interrupted is inside the library with a rule that names `write`: the handler's
// write must not wait for the library, nor the library for the handler. Thousands of signals to
// a thread that writes all the time.
TEST_F(SystemFaultsTest, ASignalHandlersWriteNeverHangsTheThreadItInterrupted) {
  struct Case {
    const char* name;
    std::string rules;       // FILE: the file the thread writes
    bool handlerWritesFile;  // else a pipe
  };
  // Three effects that do different work inside the library: writing a log line, waiting, and
  // keeping a record. In the last case the handler's own write matches the rule too, so the
  // library is entered again on the thread it is already serving.
  const Case cases[] = {
      {"a logged write, the handler writing to a pipe", "write:FILE:*:log;log=FILE.log", false},
      {"a delayed write, the handler writing to a pipe", "write:FILE:*:delay=0-0ms", false},
      {"a recorded write, the handler writing to the same file",
       "write:FILE:*:record;record=FILE.record", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto path = folder_.path() / "written";
    std::string rules = test.rules;
    for (auto at = rules.find("FILE"); at != std::string::npos; at = rules.find("FILE")) {
      rules.replace(at, 4, path.string());
    }
    const auto writeUnderSignals = [&] {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      int pipe[2];
      // Nobody reads this pipe. O_NONBLOCK lets the handler's write fail once the pipe is full; a
      // blocking one would hang the writer and look like the fault the test is after. The exit
      // codes 2 and 3 tell a failed setup from a failed write.
      if (fd < 0 || ::pipe2(pipe, O_NONBLOCK | O_CLOEXEC) != 0) ::_exit(2);
      handlerTarget = test.handlerWritesFile ? fd : pipe[1];
      struct sigaction action {};
      action.sa_handler = writeFromHandler;
      action.sa_flags = SA_RESTART;
      ::sigaction(SIGUSR1, &action, nullptr);
      tarnwick_faults_set(rules.c_str());
      std::atomic<bool> stop{false};
      std::thread writer([&] {
        while (!stop.load()) {
          // The signals must not shorten or fail the write. Going back to the start after each one
          // keeps the file at a few bytes over many thousands of rounds.
          if (::write(fd, "sixteen bytes...", 16) != 16) ::_exit(3);
          ::lseek(fd, 0, SEEK_SET);
        }
      });
      for (int signal = 0; signal < 20'000; ++signal) {
        ::pthread_kill(writer.native_handle(), SIGUSR1);
        // A signal that is already pending is not queued twice, so a sender that never paused
        // would have many of its signals merged into one. Yielding every 64th time gives the
        // writer room to take them.
        if (signal % 64 == 0) std::this_thread::yield();
      }
      // Set only after the last signal is sent, so the thread is still running whenever
      // pthread_kill is given its handle. The join comes before the rules are changed.
      stop = true;
      writer.join();
      tarnwick_faults_set("");
    };
    EXPECT_TRUE(childEndsWell(writeUnderSignals))
        << "a signal handler's write hung the library, or the writer failed";
  }
}

// --- Reads through a mapping --------------------------------------------------------------------

// A database of a few hundred pages, written without the library watching.
void writeDatabase(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // 300 rows of 3000 random bytes are 900,000 bytes, or about 220 of SQLite's usual 4096-byte
  // pages. The test's demand for more than 200 reads rests on these two numbers.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE clips(id INTEGER PRIMARY KEY, payload BLOB);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300)"
                         " INSERT INTO clips SELECT i, randomblob(3000) FROM n;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// Reads every row as the clipboard history does, with the file mapped into memory as far as
// SQLite may; SQLite's result code.
int readThroughMapping(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error and not a new, empty database. When
  // opening fails its code is returned and the query is left out; the handle is closed either way,
  // as SQLite may hand one out on failure too.
  int result = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (result == SQLITE_OK) {
    // The mapping limit belongs to the connection, so it is set in the same call, ahead of the
    // query. 268435456 bytes are 256 MiB, far more than the file, so all of it could be mapped.
    result = sqlite3_exec(db,
                          "PRAGMA mmap_size=268435456;"
                          "SELECT sum(length(payload)) FROM clips;",
                          nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return result;
}

TEST_F(SystemFaultsTest, AReadRuleSeesTheReadsOfAFileThatWouldBeMapped) {
  const auto history = folder_.path() / "history.sqlite";
  writeDatabase(history);
  const auto other = file("other");
  {
    FaultRules rules("read:history.sqlite:*:log");
    EXPECT_EQ(readThroughMapping(history), SQLITE_OK);
    // The payloads alone are some 220 pages.
    EXPECT_GT(rules.matched(0), 200u) << "the reads went through a mapping";

    const int named = ::open(history.c_str(), O_RDONLY | O_CLOEXEC);
    const int unnamed = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
    // A file named by a read rule cannot be mapped, and ENODEV is what a file system without
    // mappings answers. SQLite then falls back to ordinary reads, which the rule can count and
    // fail.
    EXPECT_EQ(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, named, 0), MAP_FAILED);
    EXPECT_EQ(errno, ENODEV);
    // The file holds five bytes, but a mapping may be longer than its file as long as the memory
    // past the end's page is not touched, and this one is never read.
    void* mapped = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, unnamed, 0);
    EXPECT_NE(mapped, MAP_FAILED) << "a file no read rule names";
    ::munmap(mapped, 4096);
    ::close(named);
    ::close(unnamed);
  }
  {
    // A disk that fails every read from the 20th on fails the query, however SQLite reads (it
    // reports a read's EIO as damage).
    FaultRules rules("read:history.sqlite:20+:EIO");
    // The same query took more than 200 reads above, so the 20th is surely reached.
    EXPECT_NE(readThroughMapping(history), SQLITE_OK);
  }
}

// --- The record -----------------------------------------------------------------------------------

// The record's lines with each inode given as "@" and the name the file was made under, and
// paths relative to `folder`.
std::vector<std::string> recordedLines(const std::filesystem::path& record,
                                       const std::filesystem::path& folder,
                                       const std::map<std::uint64_t, std::string>& names) {
  std::vector<std::string> lines;
  std::ifstream in(record);
  // A copy that grows with each create and mkdir line, so that later lines, which carry only the
  // inode, can be shown by name.
  std::map<std::uint64_t, std::string> made = names;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    const std::string prefix = folder.string() + "/";
    std::string shown = fields.at(1);
    for (std::size_t at = 2; at < fields.size(); ++at) {
      std::string field = fields[at];
      if (field.starts_with(prefix)) field = field.substr(prefix.size());
      // Lines of these five kinds speak of names and have a path in the third field; the others
      // speak of a file and have its inode there. With the tabs shown as spaces, the fields
      // "create 77 /f/a" become "create @a a", and a later "write 77 0 68" becomes "write @a 0
      // 68".
      const bool inodeField = at == 2 && fields[1] != "rename" && fields[1] != "exchange" &&
                              fields[1] != "link" && fields[1] != "unlink" && fields[1] != "rmdir";
      if (inodeField) {
        const std::uint64_t inode = std::stoull(field);
        if (fields[1] == "create" || fields[1] == "mkdir") {
          std::string name = fields.at(3);
          // Only the last part of the path is kept. The entry is set anew at each creation, so an
          // inode number that is used again gets the name of the newer file.
          made[inode] = name.substr(name.rfind('/') + 1);
        }
        field = "@" + made[inode];
      }
      shown += " " + field;
    }
    lines.push_back(shown);
  }
  return lines;
}

// What a power loss could undo is written down: files made, their bytes and where, flushes,
// names changed; in the order of the calls, and nothing of another folder.
TEST_F(SystemFaultsTest, RecordsWhatEachCallChangedOnTheDisk) {
  namespace fs = std::filesystem;
  const auto record = folder_.path() / "calls.record";
  const auto files = folder_.path() / "files";
  fs::create_directory(files);
  const auto elsewhere = file("elsewhere");
  const auto at = [&](const char* name) { return (files / name).string(); };
  {
    // The pattern is the `files` folder, and the record lies beside it, not in it, so the writing
    // of the record is not itself recorded.
    FaultRules rules("open,write,fsync,rename,link,unlink,rmdir,mkdir,ftruncate:" + files.string() +
                     ":*:record;record=" + record.string());
    const int fd = ::open(at("a").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "hello", 5), 5);
    // The bytes are 0x25 and 0x09. The second is a tab, which also parts the record's fields, so
    // this shows that contents are written as hex ("2509") and cannot break a line apart.
    ASSERT_EQ(::pwrite(fd, "%\t", 2, 10), 2);
    // The rule names only `fsync`; fdatasync has to fall under it and is recorded as the same
    // "sync".
    ASSERT_EQ(::fdatasync(fd), 0);
    ASSERT_EQ(::ftruncate(fd, 3), 0);
    ::close(fd);
    ASSERT_EQ(::rename(at("a").c_str(), at("b").c_str()), 0);
    ASSERT_EQ(::mkdir(at("d").c_str(), 0700), 0);
    // Opening a folder for reading changes nothing on the disk and must leave no line; only the
    // fsync that follows does.
    const int folder = ::open(at("d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::fsync(folder), 0);
    ::close(folder);
    ASSERT_EQ(::link(at("b").c_str(), at("c").c_str()), 0);
    ASSERT_EQ(::unlink(at("c").c_str()), 0);
    std::ofstream(at("e")) << "e";  // made by fopen, written by the stream with write()
    ASSERT_EQ(::renameat2(AT_FDCWD, at("b").c_str(), AT_FDCWD, at("e").c_str(), RENAME_EXCHANGE), 0);
    // After the exchange the name `b` leads to the file that was made as `e`. The record must
    // therefore say "truncate @e 0", which a record kept by path would get wrong.
    const int emptied = ::open(at("b").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(emptied, 0);
    ::close(emptied);
    ASSERT_EQ(std::remove(at("d").c_str()), 0);
    // Neither this rename nor the file made next touches `files`, so neither may appear in the
    // record.
    ASSERT_EQ(::rename(elsewhere.c_str(), (folder_.path() / "moved").c_str()), 0);
    std::ofstream(folder_.path() / "other") << "not recorded";
  }
  const std::vector<std::string> expected = {
      "create @a a",
      "write @a 0 68656c6c6f",
      "write @a 10 2509",
      "sync @a",
      "truncate @a 3",
      "rename a b",
      "mkdir @d d",
      "sync @d",
      "link b c",
      "unlink c",
      "create @e e",
      "write @e 0 65",
      "exchange b e",
      "truncate @e 0",
      "rmdir d",
  };
  // No names are given beforehand, because each inode in the record was made while the rules were
  // in force and its create or mkdir line comes first.
  EXPECT_EQ(recordedLines(record, files, {}), expected);
}

}  // namespace
}  // namespace tarnwick
