// Tests of the drawing primitives: line patterns and widths, circles and ellipses, bars, flood
// fills, clipping of far-off shapes, and draw-then-erase covering a drawing exactly.
#include <cstdlib>
#include <random>
#include <utility>

#include "platform/graphics/graphics_internal.h"
#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

using testing::Canvas;
using testing::GraphicsTest;

// Compares what the drawing services put on the screen with slow reference walks, or with pixel
// rules where no reference exists. The references plot into a separate canvas through one bounds
// check per pixel, so clipping can't alter their path, and the tests then compare whole screens.
// The colour, line style and fill style set in a test stay in force across ClearDevice, so the
// order of the setters matters.
void Put(Canvas& canvas, long long x, long long y, std::uint8_t colour) {
  if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
    canvas[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = colour;
  }
}

// The whole Bresenham walk from the first point, every step, clipping only when plotting.
void ReferenceLine(Canvas& canvas, long long x1, long long y1, long long x2, long long y2,
                   std::uint16_t pattern, std::uint8_t colour) {
  const long long dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  const long long sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool x_major = dx >= dy;
  const long long n = x_major ? dx : dy, m = x_major ? dy : dx;
  // The error starts at half of the 2n threshold, so the minor step falls in the middle of a run.
  // From 0,0 to 4,1 the error goes 4, 6, 8: y steps after the second pixel, giving x 0 and 1 on
  // row 0 and x 2 to 4 on row 1.
  long long x = x1, y = y1, err = n;
  for (long long i = 0; i <= n; ++i) {
    // The pattern is read from its top bit and repeats every 16 steps. It advances with i even
    // where Put drops the pixel, so the part of a line on the screen keeps the phase counted from
    // the first point.
    if (pattern & (0x8000u >> (i & 15))) Put(canvas, x, y, colour);
    if (x_major) {
      x += sx;
    } else {
      y += sy;
    }
    err += 2 * m;
    if (err >= 2 * n) {
      err -= 2 * n;
      if (x_major) {
        y += sy;
      } else {
        x += sx;
      }
    }
  }
}

// The textbook midpoint circle.
void ReferenceCircle(Canvas& canvas, long long cx, long long cy, long long r, std::uint8_t colour) {
  // With r = 2, d starts at -1: the walk plots 0,2, then 1,2 with d = 2, then steps to 2,1 and
  // stops because x has passed y. With r = 0 it plots the centre alone.
  long long x = 0, y = r, d = 1 - r;
  while (x <= y) {
    // The walk covers one eighth of the ring; swapping x and y and mirroring the signs gives the
    // other seven.
    for (auto [px, py] : {std::pair{x, y}, std::pair{y, x}}) {
      Put(canvas, cx + px, cy + py, colour);
      Put(canvas, cx - px, cy + py, colour);
      Put(canvas, cx + px, cy - py, colour);
      Put(canvas, cx - px, cy - py, colour);
    }
    ++x;
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      // The row must step before d is updated, as the update uses the new y.
      --y;
      d += 2 * (x - y) + 1;
    }
  }
}

Canvas Blank() {
  return Canvas(kScreenPixels, 0);
}

TEST_F(GraphicsTest, LineIncludesBothEndsAndRunsThePatternFromTheFirstPixel) {
  SetColor(14);
  Line(3, 4, 3, 4);
  EXPECT_EQ(GetPixel(3, 4), 14);
  EXPECT_EQ(CountColour(14), 1);

  ClearDevice();
  SetLineStyle(DashedLn, 0, NormWidth);
  Line(40, 10, 10, 10);  // right to left: the pattern starts at x = 40
  for (int i = 0; i <= 30; ++i) {
    // 0xF8F8 is five pixels on and three off, so x 40 to 36 are lit and 35 to 33 stay blank.
    const bool on = (0xF8F8 >> (15 - (i % 16))) & 1;
    EXPECT_EQ(GetPixel(40 - i, 10), on ? 14 : 0) << i;
  }
  EXPECT_EQ(GetPixel(9, 10), 0);
  EXPECT_EQ(GetPixel(41, 10), 0);
}

TEST_F(GraphicsTest, ThickLinesAreThreeParallelLinesAcrossTheMajorAxis) {
  SetColor(12);
  SetLineStyle(DashedLn, 0, ThickWidth);
  Line(100, 50, 160, 70);  // x major: copies one row up and down
  Canvas expected = Blank();
  for (int offset = -1; offset <= 1; ++offset) {
    // Each of the three copies starts the pattern afresh at its own end, so the dashes line up
    // across the thickness.
    ReferenceLine(expected, 100, 50 + offset, 160, 70 + offset, 0xF8F8, 12);
  }
  ClearDevice();
  Line(100, 50, 160, 70);
  EXPECT_EQ(Screen(), expected);

  ClearDevice();
  expected = Blank();
  Line(300, 400, 290, 300);  // y major: copies one column left and right
  for (int offset = -1; offset <= 1; ++offset) {
    ReferenceLine(expected, 300 + offset, 400, 290 + offset, 300, 0xF8F8, 12);
  }
  EXPECT_EQ(Screen(), expected);
}

TEST_F(GraphicsTest, RectangleIsFourStyledLinesWithItsCorners) {
  SetColor(10);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(50, 40, 20, 10);
  Canvas expected = Blank();
  const int corners[5][2] = {{50, 40}, {20, 40}, {20, 10}, {50, 10}, {50, 40}};
  for (int k = 0; k < 4; ++k) {
    const bool horizontal = corners[k][1] == corners[k + 1][1];
    for (int offset = -1; offset <= 1; ++offset) {
      // Each side is widened only across its own direction. The sides aren't lengthened to match,
      // so the outermost corner pixels, such as 51,41, stay blank.
      ReferenceLine(expected, corners[k][0] + (horizontal ? 0 : offset),
                    corners[k][1] + (horizontal ? offset : 0),
                    corners[k + 1][0] + (horizontal ? 0 : offset),
                    corners[k + 1][1] + (horizontal ? offset : 0), 0xFFFF, 10);
    }
  }
  EXPECT_EQ(Screen(), expected);
}

// Clipping must leave exactly the pixels and pattern phase of the full walk.
TEST_F(GraphicsTest, ClippedLinesMatchTheFullWalk) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> near(-1500, 2100);
  std::uniform_int_distribution<int> far(-32768, 32767);
  SetColor(9);
  for (int trial = 0; trial < 400; ++trial) {
    // Every fourth trial takes its ends from the full 16-bit range. Dashes fall on the odd trials,
    // so the pattern's phase is checked with the nearer ends, which still lie mostly off the
    // screen.
    const bool wide = trial % 4 == 0;
    auto pick = [&] { return wide ? far(rng) : near(rng); };
    const int x1 = pick(), y1 = pick(), x2 = pick(), y2 = pick();
    const bool dashed = trial % 2 == 1;
    SetLineStyle(dashed ? DashedLn : SolidLn, 0, NormWidth);
    ClearDevice();
    Line(x1, y1, x2, y2);
    Canvas expected = Blank();
    ReferenceLine(expected, x1, y1, x2, y2, dashed ? 0xF8F8 : 0xFFFF, 9);
    ASSERT_EQ(Screen(), expected) << x1 << "," << y1 << " - " << x2 << "," << y2;
  }
}

TEST_F(GraphicsTest, ExtremeCoordinatesClipWithoutHarm) {
  SetColor(15);
  Line(-30000, -30000, 30000, 30000);
  // The line is the diagonal x = y, which leaves the screen after row 479.
  EXPECT_EQ(CountColour(15), 480);
  for (int i = 0; i < 480; ++i) EXPECT_EQ(GetPixel(i, i), 15) << i;

  ClearDevice();
  Circle(320, 240, 20000);  // the ring lies far outside the screen
  // The ring's rightmost point is x = -32768 + 32767 = -1, one column off the screen, so all the
  // 640 pixels counted below belong to the line.
  Circle(-32768, 32767, 32767);
  Line(-32768, 5, 32767, 5);
  EXPECT_EQ(CountColour(15), 640);

  ClearDevice();
  SetFillStyle(SolidFill, 4);
  FillEllipse(320, 240, 20000, 20000);
  EXPECT_EQ(CountColour(4), static_cast<int>(kScreenPixels));
  // The right end is at -20000 + 20000 = 0, so the rim just touches column 0.
  FillEllipse(-20000, 240, 20000, 100);  // rim crosses the screen's left edge
  EXPECT_EQ(GetPixel(0, 240), 15);
  // Covers that rim pixel too, so the full count shows that the bar reached the whole screen.
  Bar(-32768, -32768, 32767, 32767);
  EXPECT_EQ(CountColour(4), static_cast<int>(kScreenPixels));

  // A huge ring through the middle of the screen: same pixels as the textbook walk.
  ClearDevice();
  // The top of the ring is at 20240 - 20000 = 240, so a nearly flat arc crosses the screen.
  Circle(320, 20240, 20000);
  Canvas expected = Blank();
  ReferenceCircle(expected, 320, 20240, 20000, 15);
  EXPECT_EQ(Screen(), expected);
}

TEST_F(GraphicsTest, CircleIsTheMidpointRingAlsoWhenClipped) {
  SetColor(11);
  const int cases[][3] = {{100, 100, 0},    {100, 100, 1},   {100, 100, 2},  {200, 200, 7},
                          {320, 240, 100},  {5, 5, 30},      {630, 470, 45}, {320, -50, 80},
                          {-300, 240, 400}, {320, 240, 1000}};
  for (const auto& c : cases) {
    ClearDevice();
    Circle(c[0], c[1], c[2]);
    Canvas expected = Blank();
    ReferenceCircle(expected, c[0], c[1], c[2], 11);
    ASSERT_EQ(Screen(), expected) << c[0] << "," << c[1] << " r " << c[2];
  }
  ClearDevice();
  Circle(50, 60, 0);
  EXPECT_EQ(CountColour(11), 1);
  EXPECT_EQ(GetPixel(50, 60), 11);
}

TEST_F(GraphicsTest, RimsAreOnlyDrawnInThinLines) {
  SetColor(14);
  SetFillStyle(SolidFill, 4);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Circle(100, 100, 20);
  FillEllipse(200, 100, 20, 10);
  EXPECT_EQ(CountColour(14), 0);
  EXPECT_GT(CountColour(4), 0);
  // Dashed thin lines still give solid rims.
  ClearDevice();
  SetLineStyle(DashedLn, 0, NormWidth);
  Circle(100, 100, 20);
  Canvas expected = Blank();
  ReferenceCircle(expected, 100, 100, 20, 14);
  EXPECT_EQ(Screen(), expected);
}

TEST_F(GraphicsTest, FilledCircleRimIsItsCircle) {
  for (const auto& c : {std::array{100, 100, 0}, std::array{100, 100, 1}, std::array{100, 100, 9},
                        std::array{320, 240, 41}, std::array{620, 20, 40}}) {
    ClearDevice();
    SetColor(14);
    Circle(c[0], c[1], c[2]);
    const Canvas ring = Screen();
    ClearDevice();
    // This pattern writes 4 or 0, never the rim's 14, so keeping only the 14s below separates the
    // rim from the fill.
    SetFillStyle(InterleaveFill, 4);
    FillEllipse(c[0], c[1], c[2], c[2]);
    Canvas rim = Screen();
    for (auto& p : rim) p = p == 14 ? 14 : 0;
    EXPECT_EQ(rim, ring) << "r " << c[2];
  }
}

// The fill stays inside a closed rim, and the shape spans x - rx .. x + rx, y - ry .. y + ry.
TEST_F(GraphicsTest, FillEllipseStaysInsideItsRimAndExtents) {
  SetColor(14);
  SetFillStyle(SolidFill, 4);
  // The last two cases have a zero radius and shrink to a single column or row, yet must keep
  // their full length: rows 93 to 107 for the first.
  const int cases[][4] = {{100, 100, 30, 12}, {300, 200, 5, 40}, {200, 300, 1, 3},
                          {400, 300, 60, 60}, {500, 100, 0, 7},  {500, 300, 9, 0}};
  for (const auto& c : cases) {
    ClearDevice();
    FillEllipse(c[0], c[1], c[2], c[3]);
    int min_x = kScreenWidth, max_x = -1, min_y = kScreenHeight, max_y = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int p = GetPixel(x, y);
        if (p == 0) continue;
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
        if (p != 4) continue;
        // A fill pixel with a blank direct neighbour means a gap in the rim. Diagonal neighbours
        // don't count, as a thin rim may step diagonally.
        for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
          EXPECT_NE(GetPixel(nx, ny), 0) << "fill leaks at " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(min_x, c[0] - c[2]);
    EXPECT_EQ(max_x, c[0] + c[2]);
    EXPECT_EQ(min_y, c[1] - c[3]);
    EXPECT_EQ(max_y, c[1] + c[3]);
  }
}

// The pattern is tied to screen columns, not to the shape's left edge: bit 7 belongs to columns
// divisible by 8. With row bits 0xD2, column 22 reads bit 1 and is coloured, while column 21 reads
// bit 2 and is 0.
int PatternPixel(int pattern_row_bits, int x, int colour) {
  return (pattern_row_bits >> (7 - (x & 7))) & 1 ? colour : 0;
}

TEST_F(GraphicsTest, BarFillsCornersInEitherOrderAlignedToTheScreen) {
  SetColor(15);
  SetFillStyle(LtBkSlashFill, 4);
  Bar(50, 60, 21, 33);
  const Canvas reversed = Screen();
  ClearDevice();
  Bar(21, 33, 50, 60);
  EXPECT_EQ(Screen(), reversed);
  constexpr int kRows[8] = {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B};
  // The range runs three pixels past the bar on each side to catch a spill.
  for (int y = 30; y < 64; ++y) {
    for (int x = 18; x < 54; ++x) {
      const bool inside = x >= 21 && x <= 50 && y >= 33 && y <= 60;
      EXPECT_EQ(GetPixel(x, y), inside ? PatternPixel(kRows[y % 8], x, 4) : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(CountColour(15), 0);  // no rim
}

TEST_F(GraphicsTest, FloodFillCoversTheWholeRegionWhateverThePatternWrites) {
  SetColor(14);
  Circle(100, 100, 30);
  const Canvas ring = Screen();
  // Fill solid first so that the pattern then writes colours already there and index 0.
  SetFillStyle(SolidFill, 4);
  FloodFill(100, 100, 14);
  SetFillStyle(InterleaveFill, 4);
  // Only 14 bounds the region, so the 4s already there must not stop the fill, nor may the 0s it
  // writes make it visit pixels again without end.
  FloodFill(100, 100, 14);
  for (int y = 60; y <= 140; ++y) {
    for (int x = 60; x <= 140; ++x) {
      const long long d2 = (x - 100LL) * (x - 100) + (y - 100LL) * (y - 100);
      const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
      if (ring[i] == 14) {
        EXPECT_EQ(GetPixel(x, y), 14);
      } else if (d2 < 29 * 29) {
        EXPECT_EQ(GetPixel(x, y), PatternPixel(y % 2 ? 0x33 : 0xCC, x, 4)) << x << "," << y;
      } else if (d2 > 31 * 31) {
        EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
      }
    }
  }
}

TEST_F(GraphicsTest, FloodFillMayWriteTheBorderColourItself) {
  SetColor(14);
  Circle(200, 200, 20);
  SetFillStyle(SolidFill, 14);
  FloodFill(200, 200, 14);
  // The ring crosses this column at rows 180 and 220. Rows already filled now look like border,
  // yet the fill must still reach all those between.
  for (int y = 181; y <= 219; ++y) EXPECT_EQ(GetPixel(200, y), 14);
  EXPECT_EQ(GetPixel(200, 222), 0);
  EXPECT_EQ(GetPixel(0, 0), 0);
}

TEST_F(GraphicsTest, FloodFillFromBorderOrOffScreenDoesNothing) {
  SetColor(14);
  Circle(200, 200, 20);
  const Canvas before = Screen();
  SetFillStyle(SolidFill, 4);
  // The first start is the ring's topmost pixel, 200 - 20 = 180; the other two are one pixel off
  // the left and bottom edges.
  FloodFill(200, 180, 14);
  FloodFill(-1, 5, 14);
  FloodFill(5, 480, 14);
  EXPECT_EQ(Screen(), before);
}

TEST_F(GraphicsTest, FloodFillReachesAroundCornersAndScreenEdges) {
  // A comb of walls open at alternate ends: the region snakes back and forth.
  SetColor(1);
  for (int x = 20; x < 620; x += 20) {
    // Odd walls leave rows 470 to 479 open and even ones rows 0 to 9, so the fill must run the
    // height of each lane to reach the next.
    Line(x, (x / 20) % 2 ? 0 : 10, x, (x / 20) % 2 ? 469 : 479);
  }
  SetFillStyle(SolidFill, 4);
  FloodFill(5, 5, 1);
  EXPECT_EQ(CountColour(0), 0);
  EXPECT_EQ(CountColour(1) + CountColour(4), static_cast<int>(kScreenPixels));
}

TEST_F(GraphicsTest, DrawThenEraseLeavesTheScreenAsItWas) {
  SetFillStyle(SolidFill, 9);
  // The figure must stay within these rows, as erasing paints 9. The thick line from 400,377
  // reaches row 378, the last of them.
  Bar(0, 0, 639, 378);
  SetFillStyle(SolidFill, 2);
  Bar(0, 380, 639, 479);
  const Canvas backdrop = Screen();
  auto figure = [](int colour) {
    SetColor(colour);
    SetFillStyle(SolidFill, colour);
    // Sets the style again because the lambda ends with thick lines; without this the second call
    // would draw no circle and erase other pixels than the first drew.
    SetLineStyle(SolidLn, 0, NormWidth);
    Circle(-2, 100, 4);  // clipped head
    Line(-10, 104, 40, 150);
    Rectangle(100, 100, 130, 160);
    FillEllipse(200, 200, 12, 5);
    FillEllipse(250, 200, 9, 9);
    SetLineStyle(DashedLn, 0, ThickWidth);
    Line(300, 40, 380, 377);
    Line(400, 377, 700, 300);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Rectangle(500, 20, 560, 90);
  };
  figure(13);
  // Without this check, a figure that drew nothing would pass the comparison below.
  EXPECT_NE(Screen(), backdrop);
  figure(9);
  EXPECT_EQ(Screen(), backdrop);
}

}  // namespace
}  // namespace tarvel
