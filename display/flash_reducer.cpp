// Holding the picture through the show's flash bursts.
#include "display/flash_reducer.h"

#include <algorithm>

namespace tarvel {

std::vector<RefreshSpan> HeldSpans(const std::vector<FlashBurst>& bursts) {
  std::vector<RefreshSpan> spans;
  for (const FlashBurst& b : bursts)
    spans.push_back({std::max<std::uint64_t>(b.first_transition, 1), b.last_transition + 1});
  std::sort(spans.begin(), spans.end(),
            [](const RefreshSpan& a, const RefreshSpan& b) { return a.first < b.first; });
  std::vector<RefreshSpan> joined;
  for (const RefreshSpan& s : spans) {
    if (!joined.empty() && s.first <= joined.back().end) {
      joined.back().end = std::max(joined.back().end, s.end);
    } else {
      joined.push_back(s);
    }
  }
  return joined;
}

void FlashReducer::OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) {
  const std::uint64_t end = first + count;
  while (first < end) {
    while (hold_ < holds_.size() && holds_[hold_].end <= first) ++hold_;
    const RefreshSpan* hold = hold_ < holds_.size() ? &holds_[hold_] : nullptr;
    if (hold == nullptr || first < hold->first) {
      const std::uint64_t stop = hold == nullptr ? end : std::min(end, hold->first);
      // The refresh before a hold is what the hold shows.
      if (hold != nullptr && stop == hold->first) {
        held_ = picture;
        held_for_ = hold_;
      }
      if (stop == end) return next_.OnRefreshes(first, stop - first, picture);
      // The sink may take the picture it is given: the original stays for the rest of the run.
      shown_ = picture;
      next_.OnRefreshes(first, stop - first, shown_);
      first = stop;
      continue;
    }
    const std::uint64_t stop = std::min(end, hold->end);
    // A run that begins inside a hold (a start within a burst) holds its first picture.
    if (held_for_ != hold_) {
      held_ = picture;
      held_for_ = hold_;
    }
    shown_ = held_;
    next_.OnRefreshes(first, stop - first, shown_);
    first = stop;
  }
}

}  // namespace tarvel
