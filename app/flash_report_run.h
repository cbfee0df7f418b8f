// The flash report of the whole show: one headless run, composed as the window shows it (the
// raster-scan rule, 60 refreshes a second), every refresh through the flash analysis.
#pragma once

#include <cstdio>

#include "display/flash_analysis.h"

namespace tarvel {

// Plays the show headless, its text screen written to text (not owned), and reports its
// flashes: the windows that fail, or with transitions given, those where that many are seen
// (FlashAnalyser). The run is composed as the program composes a headless run.
FlashReport RunFlashReport(std::FILE* text, int transitions = kFailingTransitions);

}  // namespace tarvel
