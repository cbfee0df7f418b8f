// Which rule turns the run's screens into what a viewer sees (--display): the raster scan of a
// 60 Hz monitor (display/scan_composer.h), or the frame rule (display/frame_rule.h), which shows
// each state as it stands.
#pragma once

namespace tarvel {

enum class DisplayRule { kScan, kFrame };

}  // namespace tarvel
