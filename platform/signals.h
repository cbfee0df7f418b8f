// SIGINT and SIGTERM end the show at once with exit code 128 + the signal number. The handler
// only records the signal; the run checks for it while it waits.
#pragma once

namespace tarvel {

void InstallSignalHandlers();
// The signal number received, or 0.
int PendingSignal();
// Halts with 128 + the signal when one has arrived.
void HaltOnSignal();

}  // namespace tarvel
