// The raster-scan rule. A VGA screen is drawn by a beam, row after row, 60 times a second, and the
// program never waits for it: row y of refresh k shows the framebuffer row and background colour
// as they stand at the instant the beam passes that row. Refresh k starts at k x 1000/60 ms of
// show time; row y is drawn at y/525 of the refresh (480 visible rows, then the blanking). A
// colour that stands for 10 ms therefore shows as a band across part of the screen, as it did on
// the original monitor; a still screen shows exactly the framebuffer.
//
// The composer is fed the screen of every Delay in order and hands on each refresh once its last
// visible row is drawn. Composed pictures hold displayed colour indices: index 0 is already
// replaced by the background colour that its row had, so they go through PaletteWithoutBackground.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"

namespace tarvel {

inline constexpr int kRefreshHz = 60;
inline constexpr int kScanLines = 525;  // per refresh, kScreenHeight of them visible

// The scan slot of refresh k, row y is k * kScanLines + y; slot n is drawn at show time
// n * 1000 / (kRefreshHz * kScanLines) = n * 2 / 63 ms. The first slot drawn at or after t_ms.
constexpr std::uint64_t FirstScanSlotAt(std::uint64_t t_ms) {
  return (t_ms * 63 + 1) / 2;
}

// The refresh that the beam draws at show time t_ms (the one whose period holds t_ms).
constexpr std::uint64_t RefreshAt(std::uint64_t t_ms) {
  return t_ms * kRefreshHz / 1000;
}

// One framebuffer row as it shows: index 0 becomes the background colour.
void DisplayedRow(const std::uint8_t* row, int bk_colour, std::uint8_t* out);
// The whole framebuffer as it shows now: kScreenPixels displayed indices into out.
void DisplayedFrame(std::uint8_t* out);

// A composed refresh: kScreenPixels displayed indices, and for each row what it was drawn from
// (the framebuffer row's version and the background colour), kNotDrawn where that is not known.
struct ComposedScreen {
  static constexpr std::uint64_t kNotDrawn = ~std::uint64_t{0};
  ComposedScreen() : pixels(kScreenPixels), rows(kScreenHeight, kNotDrawn) {}
  bool Whole() const { return pixels.size() == kScreenPixels && rows.size() == kScreenHeight; }
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint64_t> rows;
};

// Receives finished refreshes.
class RefreshSink {
 public:
  virtual ~RefreshSink() = default;
  // Refreshes first .. first + count - 1 all show picture. A sink that keeps the picture may take
  // it and leave another in its place, whose rows say truly what its pixels hold (kNotDrawn for
  // any): the composer draws every row of a refresh whose key differs before handing it on.
  virtual void OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) = 0;
};

class ScanComposer {
 public:
  ScanComposer() = default;

  // The screen (kScreenPixels framebuffer indices, the rows' versions as FrameRowVersions gives
  // them, and the background colour) stands for show time [begin_ms, end_ms). Spans come in
  // order; every refresh finished by end_ms goes to sink. Copies one screen row per row drawn
  // whose key differs from what the picture's row holds, at most one full screen per refresh; a
  // span that covers whole refreshes composes their picture once and hands them on as one run.
  void Span(std::uint64_t begin_ms, std::uint64_t end_ms, const std::uint8_t* pixels,
            const std::uint64_t* row_versions, int bk_colour, RefreshSink& sink);
  // The show has ended: the refresh under way is drawn to its end from the screen as it stands
  // and handed on.
  void Finish(const std::uint8_t* pixels, const std::uint64_t* row_versions, int bk_colour,
              RefreshSink& sink);

  // The refresh being drawn next.
  std::uint64_t next_refresh() const { return next_slot_ / kScanLines; }

 private:
  void DrawRows(int first, int last, const std::uint8_t* pixels, const std::uint64_t* row_versions,
                int bk_colour);
  void HandOn(std::uint64_t first, std::uint64_t count, RefreshSink& sink);

  std::uint64_t next_slot_ = 0;  // the first scan slot not yet drawn
  ComposedScreen picture_;
};

}  // namespace tarvel
