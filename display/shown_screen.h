// What a live screen (the window, the browser) shows while the show runs, by either rule: the
// framebuffer of the wait under way (the frame rule), or the latest refresh the beam finished
// (the raster scan, one refresh of latency, as a monitor shows it). Pictures are displayed
// indices (index 0 already the background colour), each with a serial that changes with it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "display/display_rule.h"
#include "display/flash_reducer.h"
#include "display/scan_composer.h"

namespace tarvel {

struct ShownPicture {
  const std::uint8_t* pixels = nullptr;  // kScreenPixels displayed indices; null: nothing yet
  std::uint64_t serial = 0;
  // Per row, what it was drawn from (RowKey): a row whose key is one seen before holds the pixels
  // it held then.
  const std::uint64_t* rows = nullptr;
};

// True once the beam has drawn the last visible row of refresh r by show time t_us.
constexpr bool RefreshFinishedBy(std::uint64_t refresh, std::uint64_t t_us) {
  return (refresh * kScanLines + kScreenHeight - 1) * 2000 <= t_us * 63;
}

// The latest refresh the beam has finished by show time t_us (the largest r for which
// RefreshFinishedBy holds), or -1 before the first.
constexpr std::int64_t LatestRefreshFinishedBy(std::uint64_t t_us) {
  constexpr std::uint64_t kLastRow = std::uint64_t{kScreenHeight - 1} * 2000;
  const std::uint64_t slots = t_us * 63;
  if (slots < kLastRow) return -1;
  return static_cast<std::int64_t>((slots - kLastRow) / (std::uint64_t{kScanLines} * 2000));
}

// The millisecond a run started at (--start) shows the picture shown at show_us from: under the
// frame rule that of the wait under way, show_us's own; under the raster scan show_us's own too
// where the refresh shown is on the screen then (from when the beam finished it to when it
// finishes the next), else the first one of that time.
std::uint64_t StartMsShowing(std::uint64_t show_us, DisplayRule rule);

class ShownScreen final : private RefreshSink {
 public:
  // By the raster scan, holds (display/flash_reducer.h; not owned) are held through.
  explicit ShownScreen(DisplayRule rule, std::span<const RefreshSpan> holds = {})
      : rule_(rule), reducer_(holds, *this) {}
  ShownScreen(const ShownScreen&) = delete;
  ShownScreen& operator=(const ShownScreen&) = delete;

  // The framebuffer (and background colour) as it stands now is the screen for show time
  // [begin_ms, end_ms). Calls come in show order.
  void Span(std::uint64_t begin_ms, std::uint64_t end_ms);
  // What the screen shows at show time t_us (microseconds), within the span last given. Refreshes
  // older than the one shown are dropped.
  ShownPicture At(std::uint64_t t_us);
  // Starts over (a seek): the spans from here on are a new stretch of the show. By the raster
  // scan, until the beam finishes the new stretch's first refresh the screen shows the
  // framebuffer whole, as the frame rule does: the moment gone to, not the picture left.
  void StartOver();
  // True when the picture the last At gave stays what the screen shows until the span ends: the
  // beam has finished the last refresh the span's screen makes (the frame rule: always).
  bool Settled() const { return settled_; }
  // Finished refreshes held for showing (a bounded few, however far behind the screen falls).
  std::size_t refreshes_held() const { return refreshes_.size(); }

 private:
  void OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) override;
  // The framebuffer whole, as displayed (the frame rule's picture).
  ShownPicture WholeFrame();
  // The oldest refresh held, overtaken: its screen becomes a spare.
  void DropOldest();
  // The most recently kept spare, or a new screen when there is none.
  ComposedScreen TakeSpare();

  struct Refresh {
    std::uint64_t first;
    std::uint64_t serial;
    ComposedScreen screen;
  };
  // More than any display refresh can be behind: at 60 Hz, a quarter of a second.
  static constexpr std::size_t kKeptRefreshes = 16;
  DisplayRule rule_;
  std::uint64_t serial_ = 0;
  bool settled_ = false;
  bool whole_until_shown_ = false;  // scan rule: started over, no refresh of its own shown yet
  // Frame rule: the framebuffer as displayed and its rows' keys, made again when it changed.
  std::vector<std::uint8_t> frame_;
  std::vector<std::uint64_t> frame_rows_;
  std::uint64_t frame_generation_ = ~std::uint64_t{0};
  // Scan rule: finished refreshes not yet overtaken, oldest first, and buffers to reuse.
  ScanComposer composer_;
  FlashReducer reducer_;  // between the composer and this screen
  std::deque<Refresh> refreshes_;
  std::vector<ComposedScreen> spare_;
};

}  // namespace tarvel
