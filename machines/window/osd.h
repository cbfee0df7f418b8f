// The player's on-screen display in the window: the bar over the bottom of the picture (the
// chapter, elapsed and total time, a progress line with a tick at each chapter, the state) and
// the key help panel. Drawn at the window's resolution, with the 8x8 font scaled by whole
// factors, into images of their own that the presenters lay over the picture after it is scaled:
// never into the framebuffer, so what is recorded, snapshotted or traced never holds them.
// Depends on display/ (the placement's rectangle), the 8x8 font and the controls' help lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/scaling.h"

namespace tarvel {

// What the bar shows.
struct OsdBar {
  std::uint64_t elapsed_ms = 0;
  std::uint64_t total_ms = 0;  // 0: not known (no progress line, no total)
  std::string chapter;
  std::vector<std::uint64_t> chapter_starts;  // a tick each on the progress line
  bool paused = false;
  double speed = 1.0;
  int volume = 100;
  bool muted = false;

  bool operator==(const OsdBar&) const = default;
};

// What the display shows now; serial changes whenever any of it does.
struct OsdView {
  bool bar_shown = false;
  OsdBar bar;
  bool help_shown = false;
  std::uint64_t serial = 0;

  bool Visible() const { return bar_shown || help_shown; }
};

// An image laid over the window at (x, y): ARGB8888 pixels, not premultiplied, row after row.
struct OsdImage {
  PixelRect at;
  std::vector<std::uint32_t> argb;
};

// The images of view, for a picture placed at picture in the window, in the order they are laid.
std::vector<OsdImage> DrawOsd(const OsdView& view, const PixelRect& picture);

// Lays image over pixels (32-bit, pitch bytes a row, channels where layout says), clipped to the
// target's w x h.
void BlendOsdImage(const OsdImage& image, std::uint8_t* pixels, int pitch, int w, int h,
                   const PixelLayout& layout);

// m:ss.d, the bar's times.
std::string OsdClock(std::uint64_t t_ms);

}  // namespace tarvel
