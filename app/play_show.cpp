// The show's loop over starts and seeks.
#include "app/play_show.h"

#include "platform/runtime/machine.h"
#include "platform/runtime/runtime.h"
#include "show/run_show.h"

namespace tarvel {

int PlayShow(Run& run, std::uint64_t start_ms) {
  run.ReplayTo(start_ms);
  for (;;) {
    try {
      RunShow();
    } catch (const HaltRequest& halt) {
      return halt.code;
    } catch (const SeekRequest& seek) {
      // The scenes are unwound: the show starts again from nothing and plays up to the target.
      ResetShowWorld();
      run.Restart(seek.target_ms);
    }
  }
}

}  // namespace tarvel
