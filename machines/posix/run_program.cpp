// Running a program file from the current directory with posix_spawn: the path always carries
// "./", so no search path is consulted, and the arguments go to it literally, without a shell.
#include "machines/posix/run_program.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace tarvel {

int RunProgram(std::string_view program, std::string_view cmdline) {
  // A name with a directory in it is refused: the program is looked for here only.
  if (program.empty() || program.find('/') != std::string_view::npos) return kProgramNotFound;
  const std::string path = "./" + std::string(program);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
    return kProgramNotFound;

  std::vector<std::string> args = SplitCommandLine(cmdline);
  std::vector<char*> argv;
  std::string arg0(program);
  argv.push_back(arg0.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return kProgramNotRunnable;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kProgramNotRunnable;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  return 1;
}

}  // namespace tarvel
