// The console's end requests become requests to end the show, with the codes the same endings
// have on Linux: Ctrl+C as SIGINT (130), Ctrl+Break as SIGTERM (143), and the console closing,
// the user logging off or the system shutting down as SIGHUP (129). The run ends the show at its
// next wait or key check, so every output is finished and the music stopped as at any other end.
#include <windows.h>

#include "machines/posix/signals.h"
#include "platform/runtime/run.h"

namespace tarvel {
namespace {

constexpr int kInterrupt = 128 + 2;
constexpr int kTerminate = 128 + 15;
constexpr int kHangUp = 128 + 1;
// Windows ends the process a few seconds after a close, logoff or shutdown handler is called, or
// as soon as it returns: it waits here for the run to finish and the program to exit.
constexpr DWORD kCloseWaitMs = 10000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      RequestEnd(kInterrupt);
      return TRUE;
    case CTRL_BREAK_EVENT:
      RequestEnd(kTerminate);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RequestEnd(kHangUp);
      ::Sleep(kCloseWaitMs);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::string EndSignalNames() {
  return "INT (Ctrl+C), TERM (Ctrl+Break), HUP (the console closed, logoff, shutdown)";
}

void InstallSignalHandlers() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace tarvel
