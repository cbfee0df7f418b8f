// A headless run with a flash watch.
#include "app/flash_report_run.h"

#include <memory>

#include "app/compose_run.h"
#include "app/native_programs.h"
#include "machines/headless/headless_machine.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "record/flash_watch.h"
#include "show/run_show.h"

namespace tarvel {

FlashReport RunFlashReport(std::FILE* text, int transitions) {
  FlashAnalyser analyser(transitions);
  {
    Run run(MakeHeadlessMachine(), Console(text, false));
    InstallPrograms(run, NativeProgramFiles());
    run.AddObserver(std::make_unique<FlashWatch>(analyser));
    try {
      RunShow();
    } catch (const HaltRequest&) {
      // The show's own ending, or an end asked for: the report covers what was shown.
    }
    run.Finish();
  }
  return analyser.report();
}

}  // namespace tarvel
