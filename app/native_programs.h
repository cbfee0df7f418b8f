// The native program's program files: run from the current directory without a shell, and the
// tune looked for in the data folders too.
#pragma once

#include "app/compose_run.h"

namespace tarvel {

ProgramFiles NativeProgramFiles();

}  // namespace tarvel
