// An observer of the run that composes the displayed picture as the window and video capture
// show it (the raster scan, or the frame rule sampled at 60 refreshes a second), through the
// reduced-flash display when holds are given, and hands every refresh to a flash analyser.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "display/display_rule.h"
#include "display/flash_analysis.h"
#include "display/flash_reducer.h"
#include "display/scan_composer.h"
#include "platform/runtime/run.h"

namespace tarvel {

class FlashWatch : public RunObserver {
 public:
  // analyser is not owned and outlives the run; holds (display/flash_reducer.h) too.
  explicit FlashWatch(FlashAnalyser& analyser, DisplayRule rule = DisplayRule::kScan,
                      std::span<const RefreshSpan> holds = {})
      : analyser_(analyser), rule_(rule), reducer_(holds, analyser) {}

  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override;
  void OnFinish() override;

 private:
  FlashAnalyser& analyser_;
  DisplayRule rule_;
  FlashReducer reducer_;
  ScanComposer composer_;
  // The frame rule: refresh k shows the screen that stands at its start, k x 1000/60 ms.
  ComposedScreen frame_;
  std::uint64_t frame_generation_ = ~std::uint64_t{0};
  std::uint64_t next_refresh_ = 0;
};

}  // namespace tarvel
