// Circles and ellipses of the graphics services: the midpoint rims behind Circle and the filled
// interior and rim of FillEllipse, clipped so that a huge shape costs no more than a small one.
// Builds on the plotting, line and fill-span helpers of graphics_internal.h.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/graphics_internal.h"

namespace tarvel {
namespace {

using detail::ColourIndex;
using detail::Coord;
using detail::CurrentFillRows;
using detail::FillRows;
using detail::FillSpanClipped;
using detail::GraphState;
using detail::MarkRows;
using detail::PatternLine;
using detail::PlotChecked;
using detail::State;

// Largest integer whose square is <= n (n >= 0).
std::int64_t ISqrt(std::int64_t n) {
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Nearest integer to the square root of n (n >= 0; never a tie for integers).
std::int64_t RoundSqrt(std::int64_t n) {
  std::int64_t r = ISqrt(n);
  return n - r * r > r ? r + 1 : r;
}

// True when every screen pixel lies well inside the ellipse, so that its rim cannot show.
bool ScreenInsideEllipse(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry) {
  if (rx < 4 || ry < 4) return false;
  const double ix = static_cast<double>(rx - 2);
  const double iy = static_cast<double>(ry - 2);
  for (std::int64_t px : {std::int64_t{0}, std::int64_t{kScreenWidth - 1}}) {
    for (std::int64_t py : {std::int64_t{0}, std::int64_t{kScreenHeight - 1}}) {
      const double ux = static_cast<double>(px - cx) / ix;
      const double uy = static_cast<double>(py - cy) / iy;
      if (ux * ux + uy * uy >= 1.0) return false;
    }
  }
  return true;
}

bool BoxMissesScreen(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry) {
  return cx + rx < 0 || cx - rx >= kScreenWidth || cy + ry < 0 || cy - ry >= kScreenHeight;
}

// Midpoint circle. In the octant it walks (0 <= a <= b), the point at a is
// b = round(sqrt(r^2 - a^2)), so when it is clipped each of the eight mirrored families is
// evaluated only for the a that put its varying coordinate on the screen: a huge circle costs no
// more than a small one.
void CircleRing(std::int64_t cx, std::int64_t cy, std::int64_t r, std::uint8_t colour) {
  r = std::llabs(r);
  if (cx - r >= 0 && cx + r < kScreenWidth && cy - r >= 0 && cy + r < kScreenHeight) {
    // Wholly on the screen: the plain walk, no clipping.
    std::uint8_t* centre = State().pixels.data() + cy * kScreenWidth + cx;
    MarkRows(cy - r, cy + r);
    std::int64_t x = 0, y = r, d = 1 - r;
    while (x <= y) {
      const std::int64_t xw = x * kScreenWidth, yw = y * kScreenWidth;
      centre[yw + x] = centre[yw - x] = centre[-yw + x] = centre[-yw - x] = colour;
      centre[xw + y] = centre[xw - y] = centre[-xw + y] = centre[-xw - y] = colour;
      ++x;
      if (d < 0) {
        d += 2 * x + 1;
      } else {
        --y;
        d += 2 * (x - y) + 1;
      }
    }
    return;
  }
  if (BoxMissesScreen(cx, cy, r, r) || ScreenInsideEllipse(cx, cy, r, r)) return;
  const std::int64_t r2 = r * r;
  auto b_of = [r2](std::int64_t a) { return RoundSqrt(r2 - a * a); };
  // The octant ends at the last a with a <= b(a).
  std::int64_t a_lo = 0;
  std::int64_t a_hi = r;
  while (a_lo < a_hi) {
    const std::int64_t mid = (a_lo + a_hi + 1) / 2;
    if (mid <= b_of(mid)) {
      a_lo = mid;
    } else {
      a_hi = mid - 1;
    }
  }
  const std::int64_t a_end = a_lo;
  // Family (centre + sign * a) along x, then along y.
  for (int axis = 0; axis < 2; ++axis) {
    const std::int64_t c = axis == 0 ? cx : cy;
    const std::int64_t limit = (axis == 0 ? kScreenWidth : kScreenHeight) - 1;
    for (int sign : {1, -1}) {
      const std::int64_t from = std::max<std::int64_t>(0, sign > 0 ? -c : c - limit);
      const std::int64_t to = std::min(a_end, sign > 0 ? limit - c : c);
      for (std::int64_t a = from; a <= to; ++a) {
        const std::int64_t b = b_of(a);
        if (axis == 0) {
          PlotChecked(cx + sign * a, cy + b, colour);
          PlotChecked(cx + sign * a, cy - b, colour);
        } else {
          PlotChecked(cx + b, cy + sign * a, colour);
          PlotChecked(cx - b, cy + sign * a, colour);
        }
      }
    }
  }
}

// Midpoint ellipse (two regions, integer decisions scaled by 4). Equal radii go through the
// circle so that a filled circle's rim is exactly its Circle.
void EllipseRim(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry,
                std::uint8_t colour) {
  rx = std::llabs(rx);
  ry = std::llabs(ry);
  if (rx == ry) {
    CircleRing(cx, cy, rx, colour);
    return;
  }
  if (BoxMissesScreen(cx, cy, rx, ry) || ScreenInsideEllipse(cx, cy, rx, ry)) return;
  if (rx == 0 || ry == 0) {
    PatternLine(cx - rx, cy - ry, cx + rx, cy + ry, 0xFFFF, colour);
    return;
  }
  auto plot4 = [&](std::int64_t x, std::int64_t y) {
    PlotChecked(cx + x, cy + y, colour);
    PlotChecked(cx - x, cy + y, colour);
    PlotChecked(cx + x, cy - y, colour);
    PlotChecked(cx - x, cy - y, colour);
  };
  const std::int64_t rx2 = rx * rx;
  const std::int64_t ry2 = ry * ry;
  std::int64_t x = 0;
  std::int64_t y = ry;
  std::int64_t px = 0;
  std::int64_t py = 2 * rx2 * y;
  // Region 1: the slope is below 1, x steps every time.
  std::int64_t p = 4 * ry2 - 4 * rx2 * ry + rx2;
  while (px < py) {
    plot4(x, y);
    ++x;
    px += 2 * ry2;
    if (p < 0) {
      p += 4 * (ry2 + px);
    } else {
      --y;
      py -= 2 * rx2;
      p += 4 * (ry2 + px - py);
    }
  }
  // A very flat ellipse (rx >= about 8 ry^2) reaches the centre row while still in region 1,
  // short of x = rx; region 2 would plot only one point of that row. The rest of the rim runs
  // along the row out to rx, where the fill ends too; region 2 then plots (rx, 0).
  if (y == 0) {
    for (; x < rx; ++x) plot4(x, 0);
  }
  // Region 2: y steps every time.
  // The first two terms nearly cancel; summing them first keeps the largest radii in range.
  p = (ry2 * (2 * x + 1) * (2 * x + 1) - 4 * rx2 * ry2) + 4 * rx2 * (y - 1) * (y - 1);
  while (y >= 0) {
    plot4(x, y);
    --y;
    py -= 2 * rx2;
    if (p > 0) {
      p += 4 * (rx2 - py);
    } else {
      ++x;
      px += 2 * ry2;
      p += 4 * (rx2 - py + px);
    }
  }
}

// The interior: on row cy + dy every x with x^2 ry^2 + dy^2 rx^2 <= rx^2 ry^2.
void FillEllipseInterior(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry,
                         const FillRows& rows, std::uint8_t colour) {
  rx = std::llabs(rx);
  ry = std::llabs(ry);
  const std::int64_t y_from = std::max<std::int64_t>(cy - ry, 0);
  const std::int64_t y_to = std::min<std::int64_t>(cy + ry, kScreenHeight - 1);
  for (std::int64_t y = y_from; y <= y_to; ++y) {
    const std::int64_t dy = y - cy;
    const std::int64_t half = ry == 0 ? rx : ISqrt(rx * rx * (ry * ry - dy * dy) / (ry * ry));
    FillSpanClipped(y, cx - half, cx + half, rows, colour);
  }
}

}  // namespace

void Circle(int x, int y, int radius) {
  detail::RequireOpen();
  const GraphState& s = State();
  // Rims are only drawn in thin lines, and always solid.
  if (s.thickness == NormWidth)
    CircleRing(Coord(x), Coord(y), Coord(radius), ColourIndex(s.colour));
}

void FillEllipse(int x, int y, int rx, int ry) {
  detail::RequireOpen();
  const GraphState& s = State();
  const std::int64_t cx = Coord(x), cy = Coord(y), hx = Coord(rx), hy = Coord(ry);
  FillEllipseInterior(cx, cy, hx, hy, CurrentFillRows(), ColourIndex(s.fill_colour));
  if (s.thickness == NormWidth) EllipseRim(cx, cy, hx, hy, ColourIndex(s.colour));
}

}  // namespace tarvel
