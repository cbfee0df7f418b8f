// Signal handling: record SIGINT/SIGTERM, act on them at the next wait.
#include "platform/signals.h"

#include <csignal>

#include "platform/runtime.h"

namespace tarvel {
namespace {
volatile std::sig_atomic_t g_signal = 0;
extern "C" void RecordSignal(int sig) {
  g_signal = sig;
}
}  // namespace

void InstallSignalHandlers() {
  std::signal(SIGINT, RecordSignal);
  std::signal(SIGTERM, RecordSignal);
}

int PendingSignal() {
  return g_signal;
}

void HaltOnSignal() {
  if (g_signal != 0) Halt(128 + g_signal);
}

}  // namespace tarvel
