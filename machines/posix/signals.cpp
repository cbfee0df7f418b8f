// Signal handling: a signal becomes a request to end the show.
#include "machines/posix/signals.h"

#include <csignal>

#include "platform/runtime/run.h"

namespace tarvel {
namespace {
extern "C" void RecordSignal(int sig) {
  RequestEnd(128 + sig);
}
}  // namespace

void InstallSignalHandlers() {
  std::signal(SIGINT, RecordSignal);
  std::signal(SIGTERM, RecordSignal);
}

}  // namespace tarvel
