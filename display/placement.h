// Where the 640x480 picture goes in a target of some size, and how it gets there.
//   - Whole factors with nearest pixels where one fits: hard edges, as the monitor showed them.
//   - The sharp fill: the largest whole-factor prescale with nearest pixels, then linear to the
//     largest 4:3 rectangle that fits, centred on black. Edges stay crisp while the picture fills
//     the screen (1024x768 on a 1366x768 screen, not 640x480 in the middle).
//   - Below 1x an area filter, so that thin strokes stay continuous instead of losing rows.
#pragma once

#include "display/scaling.h"

namespace tarvel {

enum class Fit {
  kInteger,  // the largest whole factor that fits (the area filter below 1x)
  kFill,     // the largest 4:3 rectangle: a whole factor when that is one, else the sharp fill
};

enum class Filter { kNearest, kSharpFill, kArea };

struct Placement {
  PixelRect rect;    // where the picture lands; empty when the target has no room
  int prescale = 1;  // the whole factor (nearest) before any linear step
  Filter filter = Filter::kNearest;
  friend bool operator==(const Placement&, const Placement&) = default;
};

Placement PlacePicture(int out_w, int out_h, Fit fit);

}  // namespace tarvel
