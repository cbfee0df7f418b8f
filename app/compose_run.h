// What the program puts into a run besides its machine: program files run from the current
// directory without a shell, and the resident music player answering for its name, on the
// machine's audio device when it has one. Tests compose their runs the same way.
#pragma once

#include "music/resident_player.h"
#include "platform/runtime/run.h"

namespace tarvel {

// Returns the player, which the run owns.
ResidentPlayer& InstallPrograms(Run& run);

}  // namespace tarvel
