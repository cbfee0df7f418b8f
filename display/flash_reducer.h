// The reduced-flash display (--reduce-flashes): a choice of what the screen shows, like the
// display rule. Inside the show's flash bursts (the runs of refreshes where a flash covers more
// than a quarter of a field, as the flash analysis finds them) the screen holds the picture of
// the refresh before the burst, and shows the picture as it stands again at the burst's end:
// a point then changes at most once where it flashed, and every refresh outside a burst is the
// raster scan's own. The show, its trace and its snapshots never see it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "display/flash_analysis.h"
#include "display/scan_composer.h"

namespace tarvel {

// Refreshes first .. end - 1.
struct RefreshSpan {
  std::uint64_t first;
  std::uint64_t end;
  bool operator==(const RefreshSpan&) const = default;
};

// The refreshes to hold for bursts (of either kind): each from its first transition to its last,
// joined where they overlap or touch, in order. A hold never takes refresh 0, which has no
// picture before it.
std::vector<RefreshSpan> HeldSpans(const std::vector<FlashBurst>& bursts);

// The show's holds on the raster scan, from its flash report at kBurstTransitions (pinned in
// display/flash_holds.cpp; a test makes them again from the report and compares).
std::span<const RefreshSpan> ShowFlashHolds();

// The warning where the show's bursts make it due (ShowFlashHolds is not empty): --help, the
// page's start, the README, the man page and the metainfo carry it word for word.
inline constexpr std::string_view kFlashWarning =
    "The show contains flashing that may affect photosensitive viewers.";

// Stands between a composer and its sink: refreshes inside a hold are handed on as the picture
// of the refresh before it; the others as they come.
class FlashReducer final : public RefreshSink {
 public:
  // holds (in order, not owned) and next outlive the reducer.
  FlashReducer(std::span<const RefreshSpan> holds, RefreshSink& next)
      : holds_(holds), next_(next) {}

  void OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) override;
  // Refreshes come from a new place in the show (a seek).
  void StartOver() {
    hold_ = 0;
    held_for_ = ~std::size_t{0};
  }

 private:
  std::span<const RefreshSpan> holds_;
  RefreshSink& next_;
  std::size_t hold_ = 0;                    // the first hold that has not ended
  std::size_t held_for_ = ~std::size_t{0};  // the hold that held_ is for
  ComposedScreen held_;                     // the refresh before that hold
  ComposedScreen shown_;                    // what goes to the sink in the original's place
};

}  // namespace tarvel
