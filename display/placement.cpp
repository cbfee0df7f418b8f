// Choosing the picture's rectangle and filter for a target size.
#include "display/placement.h"

#include <algorithm>

#include "platform/graphics/graphics.h"

namespace tarvel {

Placement PlacePicture(int out_w, int out_h, Fit fit) {
  Placement p;
  if (out_w <= 0 || out_h <= 0) return p;
  const int whole = std::min(out_w / kScreenWidth, out_h / kScreenHeight);
  // The largest 4:3 rectangle that fits, its long side the target's own.
  const bool by_height = out_w * kScreenHeight >= out_h * kScreenWidth;
  int w = by_height ? out_h * kScreenWidth / kScreenHeight : out_w;
  int h = by_height ? out_h : out_w * kScreenHeight / kScreenWidth;
  if (whole >= 1 && (fit == Fit::kInteger || w == kScreenWidth * whole)) {
    w = kScreenWidth * whole;
    h = kScreenHeight * whole;
    p.prescale = whole;
    p.filter = Filter::kNearest;
  } else if (whole >= 1) {
    p.prescale = whole;
    p.filter = Filter::kSharpFill;
  } else {
    p.filter = Filter::kArea;
  }
  if (w <= 0 || h <= 0) return Placement{};
  p.rect = PixelRect{(out_w - w) / 2, (out_h - h) / 2, w, h};
  return p;
}

}  // namespace tarvel
