// An observer of the run that composes the displayed picture by the raster-scan rule, as the
// window and video capture show it, and hands every refresh to a flash analyser.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/flash_analysis.h"
#include "display/scan_composer.h"
#include "platform/runtime/run.h"

namespace tarvel {

class FlashWatch : public RunObserver {
 public:
  // analyser is not owned and outlives the run.
  explicit FlashWatch(FlashAnalyser& analyser) : analyser_(analyser) {}

  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override;
  void OnFinish() override;

 private:
  FlashAnalyser& analyser_;
  ScanComposer composer_;
};

}  // namespace tarvel
