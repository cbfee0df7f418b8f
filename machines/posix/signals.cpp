// Signal handling: a signal becomes a request to end the show.
#include "machines/posix/signals.h"

#include "platform/runtime/run.h"

namespace tarvel {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
  for (int sig : kEndSignals) {
    if (sig == SIGHUP) {
      struct sigaction was {};
      if (::sigaction(SIGHUP, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    }
    ::sigaction(sig, &end, nullptr);
  }
}

}  // namespace tarvel
