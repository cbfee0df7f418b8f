// The signals whose default action ends a process without a crash (SIGINT, SIGTERM, SIGQUIT,
// SIGHUP, SIGUSR1 and the others of EndSignalNames) end the show with exit code 128 + the signal
// number. The handler only asks the run for that end; the run ends the show at its next wait or
// key check, so every output is finished and the music stopped as at any other ending. A crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) keeps its default action.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

#include <string>

namespace tarvel {

// Installs the handlers. They don't restart the call they interrupt: a call that could wait for
// ever (the open of a FIFO with nobody at the other end, the wait for a program that hangs) fails
// with EINTR, and its caller looks at EndRequested. Any of them but SIGINT, SIGTERM and SIGQUIT
// that is ignored at start (SIGHUP under nohup) stays ignored. SIGPIPE and SIGXFSZ are ignored,
// so a closed standard output or error and a file-size limit fail writes, not the run.
void InstallSignalHandlers();

#ifndef _WIN32
// The signals that end the show.
sigset_t EndSignals();
#endif

// Their names without "SIG", in kEndSignals' order and separated by ", ", for the help.
std::string EndSignalNames();

}  // namespace tarvel
