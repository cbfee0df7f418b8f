// The one loop that plays the show on a composed run, for both doors: from a start time, and
// again from wherever a machine's seek (SeekRequest) asks to go, until the show ends.
#pragma once

#include <cstdint>

#include "platform/runtime/run.h"

namespace tarvel {

// Plays the show on run from show time start_ms (0: the whole show; a later time is reached by
// playing the show up to it on the virtual clock, Run::ReplayTo). A SeekRequest from the machine
// starts it again: the show's world reset (ResetShowWorld, Run::Restart) and replayed up to the
// target. Returns the exit code of the ending (the run is not finished: the caller does that).
int PlayShow(Run& run, std::uint64_t start_ms);

}  // namespace tarvel
