// Running a program file from the current directory: no search path, no shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

// The command line split into arguments on spaces (runs of spaces give no empty arguments).
std::vector<std::string> SplitCommandLine(std::string_view cmdline);

// Runs ./program with the arguments of cmdline and waits for it. 0 when it ran and exited with 0,
// otherwise a non-zero code. Prints nothing.
int RunProgram(std::string_view program, std::string_view cmdline);

}  // namespace tarvel
