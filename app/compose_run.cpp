// Composing a run.
#include "app/compose_run.h"

#include <utility>

namespace tarvel {

// Sets up a run before it is played: the player is installed first, then the observers are added,
// then the keys scheduled. ComposeRun needs that order, since the sound recorder is built from the
// player InstallPrograms returns.
ResidentPlayer& InstallPrograms(Run& run, ProgramFiles files) {
  if (files.runner != nullptr) run.SetProgramRunner(files.runner);
  auto player = std::make_unique<ResidentPlayer>();
  // Taken before the move below, which leaves player null.
  ResidentPlayer& ref = *player;
  player->SetOutput(run.machine().audio_output());
  player->SetFallbackFolders(std::move(files.music_folders));
  run.AddBuiltinProgram(std::string(kResidentPlayerName), std::move(player));
  return ref;
}

ResidentPlayer& ComposeRun(Run& run, ProgramFiles files, RunRecorders recorders,
                           const std::vector<ScheduledKey>& keys) {
  ResidentPlayer& player = InstallPrograms(run, std::move(files));
  for (auto& observer : recorders.observers) run.AddObserver(std::move(observer));
  // An empty with_sound is skipped, as calling an empty std::function throws.
  if (recorders.with_sound) run.AddObserver(recorders.with_sound(player));
  for (const ScheduledKey& k : keys) run.ScheduleKey(k.t_ms, k.key);
  return player;
}

}  // namespace tarvel
