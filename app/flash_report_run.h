// The flash report of the show: one headless run, composed as the window shows it (the raster
// scan or the frame rule, 60 refreshes a second), every refresh through the flash analysis.
#pragma once

#include <cstdint>
#include <cstdio>

#include "display/display_rule.h"
#include "display/flash_analysis.h"

namespace tarvel {

struct FlashReportChoices {
  // Windows where this many transitions are seen (FlashAnalyser).
  int transitions = kFailingTransitions;
  DisplayRule display = DisplayRule::kScan;
  bool reduce_flashes = false;  // the picture of --reduce-flashes
  std::uint64_t start_ms = 0;   // --start
  std::uint64_t end_ms = 0;     // --end; 0: none
};

// Plays the show headless, its text screen written to text (not owned), and reports its
// flashes as chosen. The run is composed as the program composes a headless run.
FlashReport RunFlashReport(std::FILE* text, const FlashReportChoices& choices = {});

}  // namespace tarvel
