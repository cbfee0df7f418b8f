// Pixels and lines of the graphics services: PutPixel and GetPixel, the clipped Bresenham walk
// behind Line, Rectangle and the thin solid lines of the text renderers. Builds on the state and
// plotting helpers of graphics_internal.h.
#include <algorithm>
#include <cstdlib>

#include "platform/graphics/graphics_internal.h"

namespace tarvel {
namespace {

using detail::ColourIndex;
using detail::Coord;
using detail::GraphState;
using detail::MarkRows;
using detail::OnScreen;
using detail::PatternLine;
using detail::PlotChecked;
using detail::State;

// Smallest integer >= a / b, for b > 0.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The Bresenham walk from (x1, y1) to (x2, y2): step i lies at major + sa i, and the minor axis
// steps by sb whenever the doubled remainder, which starts at n and grows by 2 m a step, wraps at
// 2 n.
struct Walk {
  bool x_major;
  int sa, sb;
  std::int64_t n, m;  // the major and minor extents
};

Walk WalkOf(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  const std::int64_t dx = std::llabs(x2 - x1);
  const std::int64_t dy = std::llabs(y2 - y1);
  const bool x_major = dx >= dy;
  return {x_major, (x_major ? x2 >= x1 : y2 >= y1) ? 1 : -1,
          (x_major ? y2 >= y1 : x2 >= x1) ? 1 : -1, x_major ? dx : dy, x_major ? dy : dx};
}

// Steps lo..hi of a Bresenham walk whose step lo is at (x, y), with remainder r; every pixel on
// the screen. Steps the major axis every time and the minor one when the remainder wraps.
void WalkLine(std::int64_t x, std::int64_t y, bool x_major, int sa, int sb, std::int64_t n,
              std::int64_t m, std::int64_t lo, std::int64_t hi, std::int64_t r,
              std::uint16_t pattern, std::uint8_t colour) {
  const std::int64_t two_n = 2 * n;
  std::uint8_t* const screen = State().pixels.data();
  std::uint8_t* p = screen + y * kScreenWidth + x;
  const std::ptrdiff_t major_step = x_major ? sa : sa * kScreenWidth;
  const std::ptrdiff_t minor_step = x_major ? sb * kScreenWidth : sb;
  const std::ptrdiff_t count = hi - lo + 1;
  auto phase = static_cast<unsigned>(lo & 15);
  for (std::ptrdiff_t k = 0;; ++k) {
    if (pattern & (0x8000u >> phase)) *p = colour;
    if (k + 1 == count) {
      // The walk's rows run from one end to the other.
      MarkRows(y, (p - screen) / kScreenWidth);
      break;
    }
    phase = (phase + 1) & 15;
    p += major_step;
    r += 2 * m;
    if (r >= two_n) {
      r -= two_n;
      p += minor_step;
    }
  }
}

// A line in the current style: three parallel lines, offset across the major axis, when thick.
void StyledLine(int x1, int y1, int x2, int y2) {
  const GraphState& s = State();
  const std::int64_t ax = Coord(x1), ay = Coord(y1), bx = Coord(x2), by = Coord(y2);
  const std::uint8_t colour = ColourIndex(s.colour);
  if (s.thickness != ThickWidth) {
    PatternLine(ax, ay, bx, by, s.line_pattern, colour);
    return;
  }
  const bool x_major = WalkOf(ax, ay, bx, by).x_major;
  for (int offset = -1; offset <= 1; ++offset) {
    if (x_major) {
      PatternLine(ax, ay + offset, bx, by + offset, s.line_pattern, colour);
    } else {
      PatternLine(ax + offset, ay, bx + offset, by, s.line_pattern, colour);
    }
  }
}

}  // namespace

namespace detail {

// One 1-pixel Bresenham line from (x1, y1) to (x2, y2), both ends included, the pattern running
// from the first pixel, most significant bit first. Step i lies at major + i and at
// minor + floor((2 i dminor + dmajor) / (2 dmajor)), so the steps that land on the screen are
// found by solving for i; the pixels and the pattern phase are those of the full walk.
void PatternLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::uint16_t pattern, std::uint8_t colour) {
  const auto [x_major, sa, sb, n, m] = WalkOf(x1, y1, x2, y2);
  if (n == 0) {
    if (pattern & 0x8000) PlotChecked(x1, y1, colour);
    return;
  }
  const std::int64_t a1 = x_major ? x1 : y1;  // major axis
  const std::int64_t b1 = x_major ? y1 : x1;  // minor axis
  const std::int64_t a_max = (x_major ? kScreenWidth : kScreenHeight) - 1;
  const std::int64_t b_max = (x_major ? kScreenHeight : kScreenWidth) - 1;

  std::int64_t lo = 0;
  std::int64_t hi = n;
  if (OnScreen(x1, y1) && OnScreen(x2, y2)) {
    WalkLine(x1, y1, x_major, sa, sb, n, m, 0, n, n, pattern, colour);
    return;
  }
  if (sa > 0) {
    lo = std::max(lo, -a1);
    hi = std::min(hi, a_max - a1);
  } else {
    lo = std::max(lo, a1 - a_max);
    hi = std::min(hi, a1);
  }
  const std::int64_t q_lo = sb > 0 ? -b1 : b1 - b_max;
  const std::int64_t q_hi = sb > 0 ? b_max - b1 : b1;
  if (m == 0) {
    if (q_lo > 0 || q_hi < 0) return;
  } else {
    lo = std::max(lo, CeilDiv(2 * n * q_lo - n, 2 * m));
    hi = std::min(hi, CeilDiv(2 * n * (q_hi + 1) - n, 2 * m) - 1);
  }
  if (lo > hi) return;

  const std::int64_t two_n = 2 * n;
  const std::int64_t num = 2 * lo * m + n;
  std::int64_t q = num / two_n;
  std::int64_t r = num % two_n;
  // The walk is monotone on both axes, so with both clipped ends on the screen every pixel
  // between them is too and can be written without further checks.
  const std::int64_t q_last = (2 * hi * m + n) / two_n;
  const std::int64_t a_first = a1 + sa * lo, a_last = a1 + sa * hi;
  const std::int64_t b_first = b1 + sb * q, b_last = b1 + sb * q_last;
  if (a_first < 0 || a_first > a_max || a_last < 0 || a_last > a_max || b_first < 0 ||
      b_first > b_max || b_last < 0 || b_last > b_max) {
    return;  // cannot happen: the range was solved to keep both coordinates on the screen
  }
  WalkLine(x_major ? a_first : b_first, x_major ? b_first : a_first, x_major, sa, sb, n, m, lo, hi,
           r, pattern, colour);
}

void LinePixels(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                std::vector<std::pair<int, int>>& out) {
  const auto [x_major, sa, sb, n, m] = WalkOf(x1, y1, x2, y2);
  std::int64_t a = x_major ? x1 : y1;
  std::int64_t b = x_major ? y1 : x1;
  std::int64_t r = n;
  for (std::int64_t i = 0; i <= n; ++i) {
    out.emplace_back(static_cast<int>(x_major ? b : a), static_cast<int>(x_major ? a : b));
    a += sa;
    r += 2 * m;
    if (r >= 2 * n) {
      r -= 2 * n;
      b += sb;
    }
  }
}

void ThinSolidLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  PatternLine(Coord(x1), Coord(y1), Coord(x2), Coord(y2), 0xFFFF, colour);
}

}  // namespace detail

void PutPixel(int x, int y, int colour) {
  detail::RequireOpen();
  PlotChecked(Coord(x), Coord(y), ColourIndex(colour));
}

int GetPixel(int x, int y) {
  if (!OnScreen(x, y)) return 0;
  return State().pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

void Line(int x1, int y1, int x2, int y2) {
  detail::RequireOpen();
  StyledLine(x1, y1, x2, y2);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  detail::RequireOpen();
  StyledLine(x1, y1, x2, y1);
  StyledLine(x2, y1, x2, y2);
  StyledLine(x2, y2, x1, y2);
  StyledLine(x1, y2, x1, y1);
}

}  // namespace tarvel
