// The whole show in order: the scenes of the scene table, the pauses and escape checks between
// them, the music around them and the farewell.
#pragma once

namespace tarvel {

// The whole show; ends with Halt(0) after the farewell, never returns.
[[noreturn]] void RunShow();

// What a new run of the show starts from: the graphics services and the stage as at the
// program's start (with Run::Restart, the rest of the show's state).
void ResetShowWorld();

}  // namespace tarvel
