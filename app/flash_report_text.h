// The lines of --flash-report: one for each failing one-second window, one for each burst (a run
// of windows where a flash covers more than a quarter of a field), then the summary.
#pragma once

#include <span>
#include <string>

#include "display/flash_analysis.h"
#include "player/chapters.h"

namespace tarvel {

// report is an analysis at kBurstTransitions; a window fails where it holds kFailingTransitions.
//   fail   0:21.116           day0       general  3.5 flashes  area 0.81
//   burst  0:21.116-0:21.200  day0       general  2.5 flashes  area 1.00
//   no window fails the general or red flash thresholds; 15 bursts, at most 2.5 flashes a second
// A fail line gives its window's start, a burst line the refreshes from its first transition to
// the end of its last, and the chapter where the first of them was drawn (by its refresh's end).
std::string FlashReportText(const FlashReport& report, std::span<const Chapter> chapters);

}  // namespace tarvel
