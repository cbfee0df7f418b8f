// Graphics services: the one drawing state, opening and closing the screen through the machine's
// hooks, driver registration and results, the palette, and the line, circle, ellipse, bar and
// flood-fill primitives over the indexed framebuffer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/blob.h"
#include "platform/graphics/graphics_internal.h"

namespace tarvel {
namespace {

using detail::GraphState;
using detail::State;

constexpr std::string_view kNotOpenMessage =
    "Graphics error: Graphics not initialized (use InitGraph)";

// What our driver blob describes: the one mode this library draws in.
constexpr char kDriverName[8] = {'E', 'G', 'A', '/', 'V', 'G', 'A', '\0'};
constexpr std::size_t kDriverPayloadSize = 14;

constexpr std::uint16_t kDashedPattern = 0xF8F8;

// 8x8 fill patterns, one byte per row, the most significant bit at x mod 8 = 0.
using FillRows = std::array<std::uint8_t, 8>;
constexpr FillRows kEmptyRows = {0, 0, 0, 0, 0, 0, 0, 0};
constexpr FillRows kSolidRows = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr FillRows kLtBkSlashRows = {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B};
constexpr FillRows kInterleaveRows = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};

constexpr std::array<Rgb, 16> kPalette = {{{0x00, 0x00, 0x00},
                                           {0x00, 0x00, 0xAA},
                                           {0x00, 0xAA, 0x00},
                                           {0x00, 0xAA, 0xAA},
                                           {0xAA, 0x00, 0x00},
                                           {0xAA, 0x00, 0xAA},
                                           {0xAA, 0x55, 0x00},
                                           {0xAA, 0xAA, 0xAA},
                                           {0x55, 0x55, 0x55},
                                           {0x55, 0x55, 0xFF},
                                           {0x55, 0xFF, 0x55},
                                           {0x55, 0xFF, 0xFF},
                                           {0xFF, 0x55, 0x55},
                                           {0xFF, 0x55, 0xFF},
                                           {0xFF, 0xFF, 0x55},
                                           {0xFF, 0xFF, 0xFF}}};

ScreenHooks* g_hooks = nullptr;

void DefaultFailureHandler(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

GraphicsFailureHandler g_failure_handler = DefaultFailureHandler;

// Coordinates and radii are 16-bit quantities on this screen; wider values wrap the way the
// scenes' own 16-bit fields would. Everything below computes in 64 bits, so no sum overflows.
std::int64_t Coord(int v) {
  return static_cast<std::int16_t>(v);
}

std::uint8_t ColourIndex(int colour) {
  return static_cast<std::uint8_t>(colour & 0x0F);
}

void Touch() {
  ++State().generation;
}

bool OnScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

void PlotChecked(std::int64_t x, std::int64_t y, std::uint8_t colour) {
  if (OnScreen(x, y)) {
    State().pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] =
        colour;
  }
}

// Smallest integer >= a / b, for b > 0.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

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

const FillRows& CurrentFillRows() {
  switch (State().fill_pattern) {
    case EmptyFill:
      return kEmptyRows;
    case LtBkSlashFill:
      return kLtBkSlashRows;
    case InterleaveFill:
      return kInterleaveRows;
    default:
      return kSolidRows;
  }
}

// Fills pixels x0..x1 of row y (already on the screen) in the fill style.
void FillSpan(int y, int x0, int x1, const FillRows& rows, std::uint8_t colour) {
  std::uint8_t* row = State().pixels.data() + static_cast<std::size_t>(y) * kScreenWidth;
  const std::uint8_t bits = rows[static_cast<std::size_t>(y & 7)];
  const auto count = static_cast<std::size_t>(x1 - x0 + 1);
  if (bits == 0xFF) {
    std::memset(row + x0, colour, count);
  } else if (bits == 0) {
    std::memset(row + x0, 0, count);
  } else {
    // Eight cells repeat every eight pixels: write the aligned middle eight bytes at a time.
    std::uint8_t cells[8];
    for (int i = 0; i < 8; ++i) cells[i] = (bits >> (7 - i)) & 1 ? colour : 0;
    int x = x0;
    for (; x <= x1 && (x & 7) != 0; ++x) row[x] = cells[x & 7];
    for (; x + 7 <= x1; x += 8) std::memcpy(row + x, cells, 8);
    for (; x <= x1; ++x) row[x] = cells[x & 7];
  }
}

// Clips the span to the screen and fills it.
void FillSpanClipped(std::int64_t y, std::int64_t x0, std::int64_t x1, const FillRows& rows,
                     std::uint8_t colour) {
  if (y < 0 || y >= kScreenHeight) return;
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, kScreenWidth - 1);
  if (x0 > x1) return;
  FillSpan(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), rows, colour);
}

// Steps lo..hi of a Bresenham walk whose step lo is at (x, y), with remainder r; every pixel on
// the screen. Steps the major axis every time and the minor one when the remainder wraps.
void WalkLine(std::int64_t x, std::int64_t y, bool x_major, int sa, int sb, std::int64_t n,
              std::int64_t m, std::int64_t lo, std::int64_t hi, std::int64_t r,
              std::uint16_t pattern, std::uint8_t colour) {
  const std::int64_t two_n = 2 * n;
  std::uint8_t* p = State().pixels.data() + y * kScreenWidth + x;
  const std::ptrdiff_t major_step = x_major ? sa : sa * kScreenWidth;
  const std::ptrdiff_t minor_step = x_major ? sb * kScreenWidth : sb;
  const std::ptrdiff_t count = hi - lo + 1;
  auto phase = static_cast<unsigned>(lo & 15);
  for (std::ptrdiff_t k = 0;; ++k) {
    if (pattern & (0x8000u >> phase)) *p = colour;
    if (k + 1 == count) break;
    phase = (phase + 1) & 15;
    p += major_step;
    r += 2 * m;
    if (r >= two_n) {
      r -= two_n;
      p += minor_step;
    }
  }
}

// One 1-pixel Bresenham line from (x1, y1) to (x2, y2), both ends included, the pattern running
// from the first pixel, most significant bit first. Step i lies at major + i and at
// minor + floor((2 i dminor + dmajor) / (2 dmajor)), so the steps that land on the screen are
// found by solving for i; the pixels and the pattern phase are those of the full walk.
void PatternLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::uint16_t pattern, std::uint8_t colour) {
  const std::int64_t dx = std::llabs(x2 - x1);
  const std::int64_t dy = std::llabs(y2 - y1);
  if (dx == 0 && dy == 0) {
    if (pattern & 0x8000) PlotChecked(x1, y1, colour);
    return;
  }
  const bool x_major = dx >= dy;
  const std::int64_t a1 = x_major ? x1 : y1;  // major axis
  const std::int64_t b1 = x_major ? y1 : x1;  // minor axis
  const int sa = (x_major ? x2 >= x1 : y2 >= y1) ? 1 : -1;
  const int sb = (x_major ? y2 >= y1 : x2 >= x1) ? 1 : -1;
  const std::int64_t a_max = (x_major ? kScreenWidth : kScreenHeight) - 1;
  const std::int64_t b_max = (x_major ? kScreenHeight : kScreenWidth) - 1;
  const std::int64_t n = x_major ? dx : dy;
  const std::int64_t m = x_major ? dy : dx;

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

// A line in the current style: three parallel lines, offset across the major axis, when thick.
void StyledLine(int x1, int y1, int x2, int y2) {
  const GraphState& s = State();
  const std::int64_t ax = Coord(x1), ay = Coord(y1), bx = Coord(x2), by = Coord(y2);
  const std::uint8_t colour = ColourIndex(s.colour);
  if (s.thickness != ThickWidth) {
    PatternLine(ax, ay, bx, by, s.line_pattern, colour);
    return;
  }
  const bool x_major = std::llabs(bx - ax) >= std::llabs(by - ay);
  for (int offset = -1; offset <= 1; ++offset) {
    if (x_major) {
      PatternLine(ax, ay + offset, bx, by + offset, s.line_pattern, colour);
    } else {
      PatternLine(ax + offset, ay, bx + offset, by, s.line_pattern, colour);
    }
  }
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

// Reusable scratch for FloodFill: a visit stamp per pixel (no clearing between calls) and the
// stack of seeds still to scan.
struct FloodScratch {
  std::vector<std::uint32_t> stamp;
  std::uint32_t current = 0;
  std::vector<std::uint32_t> seeds;
};

FloodScratch& Scratch() {
  static FloodScratch scratch;
  return scratch;
}

}  // namespace

namespace detail {

GraphState& State() {
  static GraphState state;
  return state;
}

void RequireOpen() {
  if (State().open) return;
  State().result = grNoInitGraph;
  g_failure_handler(kNotOpenMessage);
  // A handler must not return; should one do so anyway, stop as the default would.
  std::_Exit(1);
}

void ThinSolidLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  PatternLine(Coord(x1), Coord(y1), Coord(x2), Coord(y2), 0xFFFF, colour);
  Touch();
}

}  // namespace detail

// --- Registration and mode -------------------------------------------------------------------

std::span<const std::uint8_t> EgaVgaDriverBlob() {
  static const std::vector<std::uint8_t> blob = [] {
    std::vector<std::uint8_t> payload(std::begin(kDriverName), std::end(kDriverName));
    for (std::uint16_t v :
         {std::uint16_t{kScreenWidth}, std::uint16_t{kScreenHeight}, std::uint16_t{16}}) {
      payload.push_back(static_cast<std::uint8_t>(v & 0xFF));
      payload.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return MakeBlob("DRVR", payload);
  }();
  return blob;
}

int RegisterGraphDriver(std::span<const std::uint8_t> blob) {
  GraphState& s = State();
  const auto payload = OpenBlob(blob, "DRVR");
  const auto expected = OpenBlob(EgaVgaDriverBlob(), "DRVR");
  if (!payload || payload->size() != kDriverPayloadSize ||
      !std::equal(payload->begin(), payload->end(), expected->begin())) {
    s.result = grInvalidDriver;
    return grInvalidDriver;
  }
  s.driver_registered = true;
  s.result = grOk;
  return VGA;
}

int GraphResult() {
  const int result = State().result;
  State().result = grOk;
  return result;
}

std::string GraphErrorMsg(int result) {
  switch (result) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics not initialized (use InitGraph)";
    case grNotDetected:
      return "No graphics screen could be opened";
    case grInvalidDriver:
      return "Graphics driver is damaged or unknown";
    case grInvalidMode:
      return "Graphics mode is not supported";
    case grInvalidFont:
      return "Font is damaged or unknown";
    case grError:
      return "Invalid graphics request";
    default:
      return "Graphics error " + std::to_string(result);
  }
}

void InitGraph(int driver, int mode, std::string_view /*path: our driver is built in*/) {
  GraphState& s = State();
  if (driver != VGA) {
    s.result = grInvalidDriver;
    return;
  }
  if (mode != VGAHi) {
    s.result = grInvalidMode;
    return;
  }
  if (!s.open && g_hooks != nullptr && !g_hooks->OpenScreen()) {
    s.result = grNotDetected;
    return;
  }
  s.open = true;
  s.result = grOk;
  s.pixels.fill(0);
  s.bk_colour = 0;
  s.colour = 15;
  s.line_style = SolidLn;
  s.line_pattern = 0xFFFF;
  s.thickness = NormWidth;
  s.fill_pattern = SolidFill;
  s.fill_colour = 15;
  s.font = DefaultFont;
  s.direction = HorizDir;
  s.text_size = 1;
  Touch();
}

void CloseGraph() {
  GraphState& s = State();
  if (!s.open) return;
  if (g_hooks != nullptr) g_hooks->CloseScreen();
  s.open = false;
}

bool GraphicsIsOpen() {
  return State().open;
}

// --- Drawing state ---------------------------------------------------------------------------

void ClearDevice() {
  detail::RequireOpen();
  State().pixels.fill(0);
  Touch();
}

void SetBkColor(int colour) {
  detail::RequireOpen();
  State().bk_colour = colour & 0x0F;
  Touch();
}

int GetBkColor() {
  return State().bk_colour;
}

void SetColor(int colour) {
  detail::RequireOpen();
  State().colour = colour & 0x0F;
}

int GetColor() {
  return State().colour;
}

void SetLineStyle(int style, unsigned /*pattern: only the built-in styles are used*/,
                  int thickness) {
  detail::RequireOpen();
  GraphState& s = State();
  if ((style != SolidLn && style != DashedLn) ||
      (thickness != NormWidth && thickness != ThickWidth)) {
    s.result = grError;
    return;
  }
  s.line_style = style;
  s.line_pattern = style == DashedLn ? kDashedPattern : 0xFFFF;
  s.thickness = thickness;
}

void SetFillStyle(int pattern, int colour) {
  detail::RequireOpen();
  GraphState& s = State();
  if (pattern != EmptyFill && pattern != SolidFill && pattern != LtBkSlashFill &&
      pattern != InterleaveFill) {
    s.result = grError;
    return;
  }
  s.fill_pattern = pattern;
  s.fill_colour = colour & 0x0F;
}

void SetTextStyle(int font, int direction, int size) {
  detail::RequireOpen();
  GraphState& s = State();
  if ((font != DefaultFont && font != EuroFont) || (font == EuroFont && !s.font_registered)) {
    s.result = grInvalidFont;
    return;
  }
  if (direction != HorizDir || size < 0) {
    s.result = grError;
    return;
  }
  s.font = font;
  s.direction = direction;
  s.text_size = size;
}

// --- Primitives ------------------------------------------------------------------------------

void PutPixel(int x, int y, int colour) {
  detail::RequireOpen();
  PlotChecked(Coord(x), Coord(y), ColourIndex(colour));
  Touch();
}

int GetPixel(int x, int y) {
  if (!OnScreen(x, y)) return 0;
  return State().pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

void Line(int x1, int y1, int x2, int y2) {
  detail::RequireOpen();
  StyledLine(x1, y1, x2, y2);
  Touch();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  detail::RequireOpen();
  StyledLine(x1, y1, x2, y1);
  StyledLine(x2, y1, x2, y2);
  StyledLine(x2, y2, x1, y2);
  StyledLine(x1, y2, x1, y1);
  Touch();
}

void Circle(int x, int y, int radius) {
  detail::RequireOpen();
  const GraphState& s = State();
  // Rims are only drawn in thin lines, and always solid.
  if (s.thickness == NormWidth)
    CircleRing(Coord(x), Coord(y), Coord(radius), ColourIndex(s.colour));
  Touch();
}

void Bar(int x1, int y1, int x2, int y2) {
  detail::RequireOpen();
  const GraphState& s = State();
  std::int64_t ax = Coord(x1), ay = Coord(y1), bx = Coord(x2), by = Coord(y2);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  const FillRows& rows = CurrentFillRows();
  const std::uint8_t colour = ColourIndex(s.fill_colour);
  const std::int64_t y_from = std::max<std::int64_t>(ay, 0);
  const std::int64_t y_to = std::min<std::int64_t>(by, kScreenHeight - 1);
  for (std::int64_t y = y_from; y <= y_to; ++y) FillSpanClipped(y, ax, bx, rows, colour);
  Touch();
}

void FillEllipse(int x, int y, int rx, int ry) {
  detail::RequireOpen();
  const GraphState& s = State();
  const std::int64_t cx = Coord(x), cy = Coord(y), hx = Coord(rx), hy = Coord(ry);
  FillEllipseInterior(cx, cy, hx, hy, CurrentFillRows(), ColourIndex(s.fill_colour));
  if (s.thickness == NormWidth) EllipseRim(cx, cy, hx, hy, ColourIndex(s.colour));
  Touch();
}

// Scanline fill of the 4-connected region around the seed that holds no border pixel. Whether a
// pixel was reached is kept apart from its colour, because the fill may write the border colour,
// index 0 or colours that were there already.
void FloodFill(int x, int y, int border) {
  detail::RequireOpen();
  Touch();
  if (!OnScreen(x, y)) return;
  GraphState& s = State();
  const std::uint8_t* px = s.pixels.data();
  const std::uint8_t border_index = ColourIndex(border);
  auto is_border = [px, border_index](std::uint32_t i) { return px[i] == border_index; };
  const auto seed = static_cast<std::uint32_t>(y * kScreenWidth + x);
  if (is_border(seed)) return;

  FloodScratch& scratch = Scratch();
  if (scratch.stamp.empty()) scratch.stamp.assign(kScreenPixels, 0);
  if (++scratch.current == 0) {
    std::fill(scratch.stamp.begin(), scratch.stamp.end(), 0);
    scratch.current = 1;
  }
  std::uint32_t* stamp = scratch.stamp.data();
  const std::uint32_t mark = scratch.current;
  auto open = [&](std::uint32_t i) { return stamp[i] != mark && !is_border(i); };

  const FillRows& rows = CurrentFillRows();
  const std::uint8_t colour = ColourIndex(s.fill_colour);
  std::vector<std::uint32_t>& seeds = scratch.seeds;
  seeds.clear();
  seeds.push_back(seed);
  while (!seeds.empty()) {
    const std::uint32_t i = seeds.back();
    seeds.pop_back();
    if (!open(i)) continue;
    const int row = static_cast<int>(i / kScreenWidth);
    const int col = static_cast<int>(i % kScreenWidth);
    const std::uint32_t base = i - static_cast<std::uint32_t>(col);
    int left = col;
    while (left > 0 && open(base + static_cast<std::uint32_t>(left - 1))) --left;
    int right = col;
    while (right < kScreenWidth - 1 && open(base + static_cast<std::uint32_t>(right + 1))) ++right;
    for (int c = left; c <= right; ++c) stamp[base + static_cast<std::uint32_t>(c)] = mark;
    FillSpan(row, left, right, rows, colour);
    // One seed per run of open pixels in the rows above and below.
    for (int next : {row - 1, row + 1}) {
      if (next < 0 || next >= kScreenHeight) continue;
      const auto next_base = static_cast<std::uint32_t>(next * kScreenWidth);
      bool in_run = false;
      for (int c = left; c <= right; ++c) {
        const bool o = open(next_base + static_cast<std::uint32_t>(c));
        if (o && !in_run) seeds.push_back(next_base + static_cast<std::uint32_t>(c));
        in_run = o;
      }
    }
  }
}

// --- Reading the screen ----------------------------------------------------------------------

const std::uint8_t* FramePixels() {
  return State().pixels.data();
}

std::uint64_t FrameGeneration() {
  return State().generation;
}

Rgb PaletteColor(int k) {
  return kPalette[static_cast<std::size_t>(k & 0x0F)];
}

Rgb DisplayedColor(int k) {
  return PaletteColor((k & 0x0F) == 0 ? State().bk_colour : k);
}

ScreenPalette DisplayedPalette() {
  ScreenPalette p;
  for (std::size_t k = 0; k < p.size(); ++k) p[k] = DisplayedColor(static_cast<int>(k));
  return p;
}

// --- Seams -----------------------------------------------------------------------------------

void SetScreenHooks(ScreenHooks* hooks) {
  g_hooks = hooks;
}

void SetGraphicsFailureHandler(GraphicsFailureHandler handler) {
  g_failure_handler = handler != nullptr ? handler : DefaultFailureHandler;
}

void ResetGraphics() {
  // The generation keeps counting up, so nothing cached from before the reset is mistaken for
  // the new screen. The seams (hooks, failure handler) belong to whoever installed them.
  GraphState& s = State();
  const std::uint64_t generation = s.generation;
  s = GraphState{};
  s.generation = generation + 1;
}

}  // namespace tarvel
