// The composition of a run, one for both doors (the native program and the page): the resident
// music player answering for its name on the machine's audio output, program files where the
// door can run them, the recorders as the run's observers, and the keys typed at their show
// times. Each door makes its machine and its recorders from the options; tests compose their
// runs the same way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "music/resident_player.h"
#include "platform/runtime/programs.h"
#include "platform/runtime/run.h"

namespace tarvel {

// What a door can run besides the resident player.
struct ProgramFiles {
  ProgramRunner runner = nullptr;          // program files; none without one
  std::vector<std::string> music_folders;  // where else the player looks for a tune
};

// Installs the resident player on the machine's audio output, and the door's program files.
// Returns the player, which the run owns.
ResidentPlayer& InstallPrograms(Run& run, ProgramFiles files);

struct RunRecorders {
  // In the order they see each event.
  std::vector<std::unique_ptr<RunObserver>> observers;
  // One that records the sound too (the video recording), made once the player is there; it
  // sees each event after the others.
  std::function<std::unique_ptr<RunObserver>(ResidentPlayer& player)> with_sound;
};

// The whole composition: the programs, the recorders and the keys. Returns the player.
ResidentPlayer& ComposeRun(Run& run, ProgramFiles files, RunRecorders recorders,
                           const std::vector<ScheduledKey>& keys);

}  // namespace tarvel
