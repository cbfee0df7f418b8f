// What Exec can run: a program runner for program files (the program gives one that runs them
// from the current directory, without a shell), and the table of built-in programs that answer for
// a name when no program file of that name runs here, the way a resident program would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel {

// A runner's codes for a program file that isn't there and one that could not be started.
inline constexpr int kProgramNotFound = 2;
inline constexpr int kProgramNotRunnable = 8;

// Runs the program file with the command line and waits for it: 0 when it ran and exited with 0,
// kProgramNotFound, kProgramNotRunnable, or another non-zero code. Prints nothing.
using ProgramRunner = int (*)(std::string_view program, std::string_view cmdline);

class BuiltinProgram {
 public:
  virtual ~BuiltinProgram() = default;
  // Exec's answer for the program's name at show time now_ms; 0 when it did what was asked.
  virtual int Command(std::string_view cmdline, std::uint64_t now_ms) = 0;
  // While the run replays the show up to a show time (a start from there, or a seek), Exec
  // notes each command here instead: nothing is done and nothing is heard.
  virtual void Replayed(std::string_view /*cmdline*/, std::uint64_t /*now_ms*/) {}
  // The replay reached now_ms: the program is put where the commands noted since the replay
  // began would have left it at that time.
  virtual void ReplayEnded(std::uint64_t /*now_ms*/) {}
  // Every ending, before the machine shuts down: stops whatever it left running.
  virtual void Shutdown() {}
};

// The command line split into arguments on spaces (runs of spaces give no empty arguments).
std::vector<std::string> SplitCommandLine(std::string_view cmdline);

}  // namespace tarvel
