// A headless run with a flash watch.
#include "app/flash_report_run.h"

#include <memory>

#include "app/compose_run.h"
#include "app/native_programs.h"
#include "app/play_show.h"
#include "display/flash_reducer.h"
#include "machines/headless/headless_machine.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "record/flash_watch.h"

namespace tarvel {

FlashReport RunFlashReport(std::FILE* text, const FlashReportChoices& choices) {
  FlashAnalyser analyser(choices.transitions);
  {
    Run run(MakeHeadlessMachine(), Console(text, false));
    InstallPrograms(run, NativeProgramFiles());
    const bool held = choices.reduce_flashes && choices.display == DisplayRule::kScan;
    run.AddObserver(std::make_unique<FlashWatch>(
        analyser, choices.display, held ? ShowFlashHolds() : std::span<const RefreshSpan>{}));
    run.EndAt(choices.end_ms);
    // The show's own ending, or an end asked for: the report covers what was shown.
    PlayShow(run, choices.start_ms);
    run.Finish();
  }
  return analyser.report();
}

}  // namespace tarvel
