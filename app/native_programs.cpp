// The native program's program files (POSIX).
#include "app/native_programs.h"

#include "machines/posix/program_folder.h"
#include "machines/posix/run_program.h"

namespace tarvel {

ProgramFiles NativeProgramFiles() {
  return {RunProgram, DataFolders()};
}

}  // namespace tarvel
