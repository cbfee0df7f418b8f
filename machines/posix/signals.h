// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the show with exit code 128 + the signal number. The
// handler only asks the run for that end; the run ends the show at its next wait or key check, so
// every output is finished and the music stopped as at any other ending.
#pragma once

#include <signal.h>

namespace tarvel {

// Installs the handlers. They don't restart the call they interrupt: a call that could wait for
// ever (the open of a FIFO with nobody at the other end, the wait for a program that hangs) fails
// with EINTR, and its caller looks at EndRequested. A SIGHUP ignored at start (nohup) stays
// ignored. SIGPIPE and SIGXFSZ are ignored, so a closed standard output or error and a
// file-size limit fail writes, not the run.
void InstallSignalHandlers();

// The signals that end the show.
sigset_t EndSignals();

}  // namespace tarvel
