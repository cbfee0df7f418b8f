// The show started as a program of its own, for the tests that signal it or hand it odd files: in
// a folder of the test's, in a process group of its own (so whatever it leaves running can be
// found and killed), with every signal at its default, and never waited for without a time-out.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

namespace tarvel::testing {

// True once ready() holds, polling for at most ms.
inline bool WaitUntil(const std::function<bool()>& ready, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// "exit N" or "signal N", for messages.
inline std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// A resource limit the show starts under, as ulimit would set it (soft and hard).
struct Limit {
  int resource;  // RLIMIT_AS, RLIMIT_FSIZE or RLIMIT_STACK
  unsigned long long value;
};

struct SpawnOptions {
  // Standard output and error, when not out.txt and err.txt in the folder.
  int out_fd = -1;
  int err_fd = -1;
  // Signals that start ignored, as nohup leaves SIGHUP.
  std::vector<int> ignored;
  // Standard descriptors (0, 1, 2) that start closed.
  std::vector<int> closed;
  // Set by prlimit(1), which then runs the show in its own place (the same process).
  std::vector<Limit> limits;
};

// The names of the temporaries of the outputs that are in dir or below.
inline std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().extension() == ".part") found.push_back(entry.path().filename().string());
  return found;
}

class SpawnedShow {
 public:
  // Runs the show with args in dir. Standard output and error go to out.txt and err.txt there,
  // unless the options give a descriptor for them or close them; standard input is /dev/null.
  SpawnedShow(const std::string& dir, const std::vector<std::string>& args,
              const SpawnOptions& options = {})
      : dir_(dir) {
    const auto closed = [&](int fd) {
      return std::find(options.closed.begin(), options.closed.end(), fd) != options.closed.end();
    };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.out_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, options.out_fd, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (options.err_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, options.err_fd, 2);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    for (int fd : {0, 1, 2})
      if (closed(fd)) posix_spawn_file_actions_addclose(&actions, fd);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // An ignored signal stays ignored across exec: ours, for as long as it takes to start it.
    const std::vector<int>& ignored = options.ignored;
    std::vector<struct sigaction> saved(ignored.size());
    for (std::size_t i = 0; i < ignored.size(); ++i) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(ignored[i], &ignore, &saved[i]);
      sigdelset(&all, ignored[i]);
    }
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> all_args;
    if (!options.limits.empty()) {
      all_args.push_back("/usr/bin/prlimit");
      for (const Limit& l : options.limits) all_args.push_back(PrlimitOption(l));
      all_args.push_back("--");
    }
    all_args.push_back(ShowBinary());
    all_args.insert(all_args.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all_args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), environ) != 0) pid_ = -1;
    for (std::size_t i = 0; i < ignored.size(); ++i) sigaction(ignored[i], &saved[i], nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_GT(pid_, 0) << "cannot start the show";
  }

  // Whatever is still running of it, its children included, is killed.
  ~SpawnedShow() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    if (!status_) {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  SpawnedShow(const SpawnedShow&) = delete;
  SpawnedShow& operator=(const SpawnedShow&) = delete;

  pid_t pid() const { return pid_; }

  // The program's wait status once it has ended, waiting at most ms; nothing while it still runs.
  std::optional<int> Wait(int ms) {
    if (pid_ <= 0 || status_) return status_;
    WaitUntil(
        [&] {
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
          status_ = status;
          return true;
        },
        ms);
    return status_;
  }

  // True while any process of its group runs: the program or something it started. Waits up to
  // ms for the group to empty.
  bool LeftRunning(int ms = 500) const {
    return !WaitUntil([&] { return ::kill(-pid_, 0) != 0 && errno == ESRCH; }, ms);
  }

  // True when the program sleeps in the open of a FIFO, waiting for someone at the other end. A
  // quick open (of a library at start-up, say) does not count: the signal must come after it.
  bool BlockedOpeningAFifo() const {
    const std::string proc = "/proc/" + std::to_string(pid_);
    const std::string wchan = Slurp(proc + "/wchan");
    if (!wchan.empty() && wchan != "0") return wchan == "wait_for_partner";
    // Where it sleeps is not shown: the same open, seen twice a while apart.
    const std::string call = Slurp(proc + "/syscall");
    if (call.rfind(std::to_string(SYS_openat) + " ", 0) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Slurp(proc + "/syscall") == call;
  }

  std::string out() const { return Slurp(dir_ + "/out.txt"); }
  std::string err() const { return Slurp(dir_ + "/err.txt"); }

 private:
  static std::string PrlimitOption(const Limit& l) {
    const char* name = l.resource == RLIMIT_AS      ? "--as="
                       : l.resource == RLIMIT_FSIZE ? "--fsize="
                       : l.resource == RLIMIT_STACK ? "--stack="
                                                    : "--unknown-limit=";
    return name + std::to_string(l.value);
  }

  std::string dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace tarvel::testing
