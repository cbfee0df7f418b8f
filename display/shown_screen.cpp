// The live screen by either rule.
#include "display/shown_screen.h"

#include <algorithm>
#include <cstring>

namespace tarvel {

void ShownScreen::Span(std::uint64_t begin_ms, std::uint64_t end_ms) {
  if (rule_ == DisplayRule::kScan)
    composer_.Span(begin_ms, end_ms, FramePixels(), FrameRowVersions(), GetBkColor(), reducer_);
}

std::uint64_t StartMsShowing(std::uint64_t show_us, DisplayRule rule) {
  if (rule == DisplayRule::kFrame) return show_us / 1000;
  const std::int64_t shown = LatestRefreshFinishedBy(show_us);
  if (shown < 0) return show_us / 1000;
  // The first microsecond RefreshFinishedBy(shown, t_us) holds at, and its millisecond or the next.
  const std::uint64_t slots =
      (static_cast<std::uint64_t>(shown) * kScanLines + kScreenHeight - 1) * 2000;
  const std::uint64_t first_us = (slots + 62) / 63;
  return std::max(show_us / 1000, (first_us + 999) / 1000);
}

void ShownScreen::StartOver() {
  composer_ = ScanComposer();
  reducer_.StartOver();
  while (!refreshes_.empty()) DropOldest();
  settled_ = false;
  frame_generation_ = ~std::uint64_t{0};
  whole_until_shown_ = rule_ == DisplayRule::kScan;
}

void ShownScreen::OnRefreshes(std::uint64_t first, std::uint64_t /*count*/,
                              ComposedScreen& picture) {
  // A screen that falls behind (a burst of Delays that ended before the display refresh, or a
  // run far faster than real time) never shows the refreshes it overtook: keep the newest few.
  while (refreshes_.size() >= kKeptRefreshes) DropOldest();
  // The composed picture is kept as it is; the composer gets a spare in its place (60 copies of a
  // whole screen a second saved), the most recently shown one, whose rows the composer redraws
  // only where they differ.
  ComposedScreen screen = TakeSpare();
  std::swap(screen, picture);
  refreshes_.push_back(Refresh{first, ++serial_, std::move(screen)});
}

void ShownScreen::DropOldest() {
  spare_.push_back(std::move(refreshes_.front().screen));
  refreshes_.pop_front();
}

ComposedScreen ShownScreen::TakeSpare() {
  // A new screen only when there is no spare: one made at every refresh and dropped again was a
  // third of a megabyte cleared and freed 60 times a second.
  if (spare_.empty()) return ComposedScreen();
  ComposedScreen screen = std::move(spare_.back());
  spare_.pop_back();
  return screen;
}

ShownPicture ShownScreen::WholeFrame() {
  if (frame_generation_ != FrameGeneration()) {
    frame_.resize(kScreenPixels);
    DisplayedFrame(frame_.data());
    frame_rows_.resize(kScreenHeight);
    const std::uint64_t* versions = FrameRowVersions();
    for (std::size_t y = 0; y < frame_rows_.size(); ++y) {
      frame_rows_[y] = RowKey(versions[y], GetBkColor());
    }
    frame_generation_ = FrameGeneration();
    ++serial_;
  }
  return ShownPicture{frame_.data(), serial_, frame_rows_.data()};
}

ShownPicture ShownScreen::At(std::uint64_t t_us) {
  if (rule_ == DisplayRule::kFrame) {
    settled_ = true;
    return WholeFrame();
  }
  // A run of refreshes shows one picture, so a run counts as shown once its first is finished.
  while (refreshes_.size() >= 2 && RefreshFinishedBy(refreshes_[1].first, t_us)) DropOldest();
  // Span composes every refresh the span finishes at once, so the last one held is the last
  // this span makes.
  const bool shown = !refreshes_.empty() && RefreshFinishedBy(refreshes_.front().first, t_us);
  settled_ = refreshes_.empty() || (shown && refreshes_.size() == 1);
  if (!shown) {
    if (!whole_until_shown_) return {};
    settled_ = false;  // the refresh to come replaces it
    return WholeFrame();
  }
  whole_until_shown_ = false;
  const ComposedScreen& front = refreshes_.front().screen;
  return ShownPicture{front.pixels.data(), refreshes_.front().serial, front.rows.data()};
}

}  // namespace tarvel
