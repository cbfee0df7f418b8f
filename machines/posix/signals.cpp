// Signal handling: a signal becomes a request to end the show.
#include "machines/posix/signals.h"

#include <string.h>

#include "platform/runtime/run.h"

namespace tarvel {
namespace {

// Every signal whose default action ends the process without a crash: left at the default, any
// of them would end it with its temporaries left behind. The first three are taken over whatever
// their state at start; the rest only when they are not ignored then (nohup, or a parent that
// wants the run deaf to one).
constexpr int kEndSignals[] = {SIGINT,    SIGTERM, SIGQUIT, SIGHUP,  SIGUSR1, SIGUSR2,  SIGALRM,
                               SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};
constexpr int kAlwaysTakenOver = 3;

extern "C" void RecordSignal(int sig) {
  RequestEnd(128 + sig);
}

}  // namespace

sigset_t EndSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int sig : kEndSignals) ::sigaddset(&set, sig);
  return set;
}

std::string EndSignalNames() {
  std::string names;
  for (int sig : kEndSignals) {
    if (!names.empty()) names += ", ";
    const char* name = ::sigabbrev_np(sig);
    names += name != nullptr ? name : std::to_string(sig);
  }
  return names;
}

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // A file-size limit (ulimit -f) then fails the write with EFBIG, as a full disk does.
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction end {};
  end.sa_handler = RecordSignal;
  end.sa_mask = EndSignals();
  end.sa_flags = 0;  // no SA_RESTART: an interrupted call returns EINTR
  int taken = 0;
  for (int sig : kEndSignals) {
    if (taken++ >= kAlwaysTakenOver) {
      struct sigaction was {};
      if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    }
    ::sigaction(sig, &end, nullptr);
  }
}

}  // namespace tarvel
