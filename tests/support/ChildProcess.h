#pragma once

// A program started as a child process, its standard output and error written to a file.
//
// Not QProcess: Qt starts a child that shares the parent's memory until it runs the program, as
// vfork does, and afterwards ThreadSanitizer no longer sees the parent's own locks: it reports
// races between accesses made under one mutex in the in-process tests that follow. posix_spawn
// and fork leave it whole.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::test_support {

class ChildProcess {
 public:
  // `command`: the program and its arguments; `environment`: "NAME=value" entries, the whole of
  // the child's environment.
  ChildProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment,
               const std::filesystem::path& output) {
    std::vector<char*> variables;
    for (const std::string& variable : environment) variables.push_back(const_cast<char*>(variable.c_str()));
    variables.push_back(nullptr);
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    const std::string& program = command.front();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (::posix_spawnp(&pid_, program.c_str(), &actions, nullptr, arguments.data(),
                       variables.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ > 0) ended_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~ChildProcess() {
    if (pid_ > 0 && !ended(std::chrono::milliseconds(0))) {
      signal(SIGKILL);
      ended(std::chrono::minutes(1));
    }
    if (ended_ >= 0) ::close(ended_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Whether it has ended, waiting at most `limit` for it to.
  bool ended(std::chrono::milliseconds limit) {
    if (pid_ <= 0 || status_) return true;
    if (ended_ >= 0) {
      pollfd ready{.fd = ended_, .events = POLLIN, .revents = 0};
      if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return false;
      return reap(0);
    }
    // No descriptor for the process (an old kernel): ask now and then.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reap(WNOHANG)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Its exit code when it ended by itself; -1 while it runs or when a signal ended it.
  int exitCode() const { return status_ && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1; }

  // Whether a signal ended it.
  bool killed() const { return status_ && WIFSIGNALED(*status_); }

  void signal(int number) {
    if (pid_ > 0 && !status_) ::kill(pid_, number);
  }

 private:
  bool reap(int options) {
    int status = 0;
    if (::waitpid(pid_, &status, options) != pid_) return false;
    status_ = status;
    return true;
  }

  pid_t pid_ = -1;
  int ended_ = -1;  // readable once the process has ended
  std::optional<int> status_;
};

}  // namespace tarnwick::test_support
