// Running a program file from the current directory with posix_spawn: the path always carries
// "./", so no search path is consulted, and the arguments go to it literally, without a shell.
#include "machines/posix/run_program.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machines/posix/signals.h"
#include "platform/runtime/run.h"

extern char** environ;

namespace tarvel {
namespace {

// How long a program that was passed the end signal gets to end before it is killed.
constexpr int kGraceMs = 2000;
// How often the wait looks at EndRequested even without a wake-up: a signal may have been taken
// by another thread, or the program's end can't be watched (no pidfd).
constexpr int kTickMs = 250;
constexpr int kTickWithoutPidFdMs = 10;

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

std::int64_t NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// A child being waited for. The end signals are held back except while it sleeps, so one that
// comes between a look at EndRequested and the sleep still cuts the sleep short.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {
    const sigset_t ends = EndSignals();
    ::pthread_sigmask(SIG_BLOCK, &ends, &sleep_mask_);
    pidfd_ = OpenPidFd(pid);
  }
  ~Child() {
    if (pidfd_ >= 0) ::close(pidfd_);
    ::pthread_sigmask(SIG_SETMASK, &sleep_mask_, nullptr);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // 1 when it has ended (status set), 0 while it runs, -1 when it can't be waited for.
  int Poll(int& status) {
    for (;;) {
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        // Readable from now on: a sleep on it would not sleep.
        if (pidfd_ >= 0) ::close(std::exchange(pidfd_, -1));
        return 1;
      }
      if (r == 0) return 0;
      if (errno != EINTR) return -1;
    }
  }

  // Until the child may have ended, a signal comes or ms pass.
  void Sleep(int ms) {
    pollfd p{pidfd_, POLLIN, 0};
    if (pidfd_ < 0) ms = std::min(ms, kTickWithoutPidFdMs);
    const timespec t{ms / 1000, (ms % 1000) * 1000000L};
    ::ppoll(&p, pidfd_ >= 0 ? 1 : 0, &t, &sleep_mask_);
  }

  // Passes the run's end on to the child's process group, so that what it started goes too:
  // the signal that asked for it (SIGTERM for another cause), and SIGCONT for a group stopped
  // (reading the terminal from the background); SIGKILL when any of the group is still there
  // after the grace time. Then reaps the child.
  void End() {
    const int code = EndRequested();
    ::kill(-pid_, code > 128 && code - 128 < NSIG ? code - 128 : SIGTERM);
    ::kill(-pid_, SIGCONT);
    int status = 0;
    bool reaped = false;
    const std::int64_t deadline = NowMs() + kGraceMs;
    for (;;) {
      if (!reaped) reaped = Poll(status) != 0;
      // The group's number stays its own while any of it is left, reaped leader or not.
      if (reaped && ::kill(-pid_, 0) != 0) return;
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) break;
      Sleep(static_cast<int>(left));
    }
    ::kill(-pid_, SIGKILL);
    while (!reaped && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }

 private:
  pid_t pid_;
  int pidfd_ = -1;
  sigset_t sleep_mask_;
};

}  // namespace

int RunProgram(std::string_view program, std::string_view cmdline) {
  // A name with a directory in it is refused: the program is looked for here only.
  if (program.empty() || program.find('/') != std::string_view::npos) return kProgramNotFound;
  const std::string path = "./" + std::string(program);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
    return kProgramNotFound;

  std::vector<std::string> args = SplitCommandLine(cmdline);
  std::vector<char*> argv;
  std::string arg0(program);
  argv.push_back(arg0.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The program gets standard input, output and error and nothing else of ours, and SIGPIPE and
  // SIGXFSZ as a program normally has them (ours are ignored, and an ignored signal stays so
  // across exec). It runs in a process group of its own, which the run's end signals as a whole.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGPIPE);
  ::sigaddset(&defaults, SIGXFSZ);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setpgroup(&attr, 0);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return kProgramNotRunnable;

  // No time-out: the show waits for its music program as long as it takes, unless the run is
  // asked to end meanwhile.
  Child child(pid);
  int status = 0;
  for (;;) {
    const int ended = child.Poll(status);
    if (ended < 0) return kProgramNotRunnable;
    if (ended > 0) break;
    if (EndRequested() != 0) {
      child.End();
      return 1;
    }
    child.Sleep(kTickMs);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  return 1;
}

}  // namespace tarvel
