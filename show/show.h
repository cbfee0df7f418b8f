// Show control: the whole show in order, start-up and the music calls. The escape check, which
// the scenes call too, is in escape.h.
#pragma once

#include <string>

#include "show/music.h"

namespace tarvel {

// The whole show; ends with Halt(0) after the farewell, never returns.
[[noreturn]] void RunShow();

// Registers the embedded driver and font and opens the 640x480 screen.
void StartGraphics();
// Writes "label: message" for the current graphics result and halts with 1.
[[noreturn]] void ReportGraphicsError(std::string label);

}  // namespace tarvel
