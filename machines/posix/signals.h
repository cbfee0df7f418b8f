// SIGINT and SIGTERM end the show with exit code 128 + the signal number. The handler only asks
// the run for that end; the run ends the show at its next wait.
#pragma once

namespace tarvel {

void InstallSignalHandlers();

}  // namespace tarvel
