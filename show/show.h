// Show control: the program's entry and the whole show in order, start-up, the escape check and
// the music calls.
#pragma once

#include <string>

namespace tarvel {

// The whole show; ends with Halt(0) after the farewell, never returns.
[[noreturn]] void RunShow();

void StartMusic();
void StopMusic();
// Registers the embedded driver and font and opens the 640x480 screen.
void StartGraphics();
// Writes "label: message" for the current graphics result and halts with 1.
[[noreturn]] void ReportGraphicsError(std::string label);
// Reads one waiting key, if any, into LastKey; ESC ends the show.
void CheckEscape();

}  // namespace tarvel
