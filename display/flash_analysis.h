// The flash analysis of what the viewer sees: the general flash and the red flash thresholds,
// applied to the displayed picture of every refresh (60 a second).
//
// A flash is a pair of opposing transitions. A general transition is a change in relative
// luminance of at least 0.1 where the darker state is below 0.80; a red transition is a change
// in the red measure of more than 20 where one of the two states is a saturated red (see
// relative_luminance.h). A one-second window fails when, within some 10-degree field, more than
// a quarter of the field's area holds more than three flashes: seven transitions or more, the
// seventh being the start of a fourth flash. The 10-degree field of a 1024x768 screen is taken
// as 341x256 pixels; on the 640x480 picture that is 213x160.
//
// The picture is measured in cells of 8x8 pixels: each cell's colour is the mean of its
// pixels' linear RGB, and each cell has one tracker per kind (swing_tracker.h). The show's
// flashes are fills of a colour over most of the screen, where a cell is one colour and its
// mean is exact; a pattern finer than a cell that swaps its colours in place is not seen, which
// the thresholds allow only below 0.1 degree (2 pixels). A field is searched at every cell
// position as 27x20 cells (216x160 pixels, a little wider than the field, so never smaller) and
// fails when its flashing cells cover more than a quarter of 213x160 pixels.
//
// Windows are refreshes j .. j + 59, one starting at every refresh; the last ones are cut short
// by the end of the show.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/relative_luminance.h"
#include "display/scan_composer.h"
#include "display/swing_tracker.h"

namespace tarvel {

inline constexpr int kFlashCell = 8;
inline constexpr int kCellColumns = kScreenWidth / kFlashCell;
inline constexpr int kCellRows = kScreenHeight / kFlashCell;
inline constexpr int kFieldWidth = 213;
inline constexpr int kFieldHeight = 160;
inline constexpr int kFieldCellColumns = 27;
inline constexpr int kFieldCellRows = kFieldHeight / kFlashCell;
inline constexpr int kWindowRefreshes = kRefreshHz;
// More than three flashes: a fourth has begun.
inline constexpr int kFailingTransitions = 7;
// One flash, a pair of transitions: the report names the bursts, where one covers more than a
// quarter of a field, so that a viewer sees where the flashing is and how near the limit it comes.
inline constexpr int kBurstTransitions = 2;

enum class FlashKind : std::uint8_t { kGeneral, kRed };

// A reported window (a failing one, at the thresholds' figure): refreshes first_refresh ..
// first_refresh + 59.
struct FlashWindow {
  std::uint64_t first_refresh;
  FlashKind kind;
  // The most transitions that cells covering more than a quarter of some field all hold.
  int transitions;
  // The largest share of a field (of 213x160 pixels, at most 1) covered by cells that hold the
  // analyser's number of transitions, or in a window that fails, the thresholds' figure.
  double area;
  // The first and the last refresh of the transitions that those cells hold within the window.
  std::uint64_t first_transition;
  std::uint64_t last_transition;
  bool operator==(const FlashWindow&) const = default;
};

struct FlashReport {
  std::uint64_t refreshes = 0;       // analysed
  std::vector<FlashWindow> windows;  // by first refresh, general before red
};

// Failing windows that overlap or touch, one run for each kind: from the first window's start to
// the last window's end, with the most transitions and the largest area of any of them, and the
// refreshes where its transitions are (the first and the last of any of its windows).
struct FlashBurst {
  std::uint64_t first_refresh;
  std::uint64_t end_refresh;  // one past the last refresh of the last window
  FlashKind kind;
  int transitions;
  double area;
  std::uint64_t first_transition;
  std::uint64_t last_transition;
};
std::vector<FlashBurst> FlashBursts(const FlashReport& report);

// The show time of a refresh's start, in milliseconds (rounded down).
constexpr std::uint64_t RefreshStartMs(std::uint64_t refresh) {
  return refresh * 1000 / kRefreshHz;
}

class FlashAnalyser : public RefreshSink {
 public:
  // Windows are reported where cells holding at least this many transitions cover more than a
  // quarter of a field; the thresholds' own figure is kFailingTransitions, and a lower one shows
  // how near the limit a picture comes.
  explicit FlashAnalyser(int transitions = kFailingTransitions);

  // Refreshes first .. first + count - 1 show pixels (kScreenPixels displayed indices) through
  // palette. row_keys, when given, say what each row holds (ComposedScreen::rows): a row whose key
  // is the one it had at the refresh before is not measured again. Refreshes come in order.
  void Add(std::uint64_t first, std::uint64_t count, const std::uint8_t* pixels,
           const std::uint64_t* row_keys, const ScreenPalette& palette);
  void OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) override;
  // The last refresh has come: the windows it cuts short are judged.
  void Finish();

  const FlashReport& report() const { return report_; }

 private:
  struct Kind {
    SwingRule rule;
    std::vector<SwingTracker> trackers;     // per cell
    std::vector<std::uint32_t> events;      // per cell, a ring of the last 64 transitions
    std::vector<std::uint8_t> event_count;  // per cell, in the ring (at most 64)
    std::vector<std::uint8_t> event_head;   // per cell
    std::int64_t judge_until = -1;          // windows starting up to here may fail
  };
  void Measure(std::uint64_t refresh, const std::uint8_t* pixels, const std::uint64_t* row_keys,
               const ScreenPalette& palette);
  void Record(Kind& kind, std::size_t cell, std::uint64_t refresh);
  void Judge(std::uint64_t first_refresh);
  void JudgeKind(Kind& kind, FlashKind which, std::uint64_t first_refresh);
  // The most cells with at least n transitions within one field position.
  int LargestField(int n);

  int reported_;
  std::array<Kind, 2> kinds_;
  std::uint64_t next_refresh_ = 0;
  std::uint64_t next_window_ = 0;  // the first window not yet judged
  bool measured_ = false;
  ScreenPalette palette_{};
  std::array<LinearRgb, 16> colours_{};
  std::vector<std::uint64_t> row_keys_;
  std::vector<std::uint8_t> shown_;   // the picture as last measured
  std::vector<LinearRgb> row_sums_;   // per row and cell column: the sum of 8 pixels
  std::vector<std::uint8_t> counts_;  // per cell, while judging a window
  std::vector<int> table_;            // summed-area table of the cells, while judging
  FlashReport report_;
};

}  // namespace tarvel
