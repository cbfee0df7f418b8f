// Screen spans through the composer (and the reduced-flash display) into the flash analyser.
#include "record/flash_watch.h"

#include "display/frame_rule.h"
#include "platform/graphics/graphics.h"

namespace tarvel {

void FlashWatch::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) {
  if (rule_ == DisplayRule::kScan) {
    composer_.Span(begin_ms, end_ms, FramePixels(), FrameRowVersions(), GetBkColor(), reducer_);
    return;
  }
  // A clip's first span starts late: the refreshes before it show its screen.
  const std::uint64_t end = FirstFrameAt(end_ms, kRefreshHz);
  if (end <= next_refresh_) return;
  if (frame_generation_ != FrameGeneration()) {
    DisplayedFrame(frame_.pixels.data());
    const std::uint64_t* versions = FrameRowVersions();
    for (std::size_t y = 0; y < frame_.rows.size(); ++y)
      frame_.rows[y] = RowKey(versions[y], GetBkColor());
    frame_generation_ = FrameGeneration();
  }
  reducer_.OnRefreshes(next_refresh_, end - next_refresh_, frame_);
  next_refresh_ = end;
}

void FlashWatch::OnFinish() {
  // The refresh under way is drawn out from the last screen, as the window would show it.
  if (rule_ == DisplayRule::kScan)
    composer_.Finish(FramePixels(), FrameRowVersions(), GetBkColor(), reducer_);
  analyser_.Finish();
}

}  // namespace tarvel
