// Running a program file from the current directory: no search path, no shell.
#pragma once

#include <string_view>

#include "platform/runtime/programs.h"

namespace tarvel {

// Runs ./program with the arguments of cmdline, passed literally, and waits for it. A
// ProgramRunner: 0 when it ran and exited with 0, kProgramNotFound, kProgramNotRunnable, or 1.
int RunProgram(std::string_view program, std::string_view cmdline);

}  // namespace tarvel
