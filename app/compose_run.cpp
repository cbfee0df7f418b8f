// Composing a run's programs.
#include "app/compose_run.h"

#include <memory>
#include <string>

#include "machines/posix/program_folder.h"
#include "machines/posix/run_program.h"

namespace tarvel {

ResidentPlayer& InstallPrograms(Run& run) {
  run.SetProgramRunner(RunProgram);
  auto player = std::make_unique<ResidentPlayer>();
  ResidentPlayer& ref = *player;
  player->SetOutput(run.machine().audio_output());
  player->SetFallbackFolders(DataFolders());
  run.AddBuiltinProgram(std::string(kResidentPlayerName), std::move(player));
  return ref;
}

}  // namespace tarvel
