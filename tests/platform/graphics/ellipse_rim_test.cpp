// The rim of FillEllipse against its fill: flat ellipses whose rim must run out along the centre
// row as far as the fill does, and the radii the scenes draw, which keep the textbook midpoint
// rim pixel for pixel.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

using testing::Box;
using testing::Canvas;
using testing::CopyFrame;
using testing::GraphicsTest;
using testing::PixelOf;

constexpr int kCx = 320;
constexpr int kCy = 240;
constexpr std::uint8_t kRim = 14;
constexpr std::uint8_t kFill = 4;

// The textbook two-region midpoint ellipse. Each step takes its decision from the ellipse's
// equation at the midpoint between the two candidate pixels, with coordinates doubled so that
// the half-pixel points stay integers: 4 f(X/2, Y/2) = ry^2 X^2 + rx^2 Y^2 - 4 rx^2 ry^2.
Canvas ReferenceEllipseRim(long long cx, long long cy, long long rx, long long ry) {
  Canvas canvas(kScreenPixels, 0);
  auto put = [&](long long x, long long y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      canvas[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = kRim;
  };
  auto plot4 = [&](long long x, long long y) {
    put(cx + x, cy + y), put(cx - x, cy + y), put(cx + x, cy - y), put(cx - x, cy - y);
  };
  const long long rx2 = rx * rx, ry2 = ry * ry;
  auto f4 = [&](long long x2, long long y2) {
    return ry2 * x2 * x2 + rx2 * y2 * y2 - 4 * rx2 * ry2;
  };
  long long x = 0, y = ry;
  while (ry2 * x < rx2 * y) {  // the slope is still below 1
    plot4(x, y);
    if (f4(2 * x + 2, 2 * y - 1) >= 0) --y;  // midpoint (x + 1, y - 1/2) on or outside
    ++x;
  }
  while (y >= 0) {
    plot4(x, y);
    if (f4(2 * x + 1, 2 * y - 2) <= 0) ++x;  // midpoint (x + 1/2, y - 1) on or inside
    --y;
  }
  return canvas;
}

// FillEllipse's rim alone (the fill writes index 0 on the blank screen).
Canvas RimOf(int rx, int ry) {
  ClearDevice();
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(kRim);
  SetFillStyle(SolidFill, 0);
  FillEllipse(kCx, kCy, rx, ry);
  return CopyFrame();
}

// FillEllipse's fill alone: thick lines draw no rim.
Canvas FillOf(int rx, int ry) {
  ClearDevice();
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetFillStyle(SolidFill, kFill);
  FillEllipse(kCx, kCy, rx, ry);
  SetLineStyle(SolidLn, 0, NormWidth);
  return CopyFrame();
}

Box BoxOfColour(const Canvas& canvas, int colour) {
  Box b;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PixelOf(canvas, x, y) != colour) continue;
      b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
    }
  return b;
}

// Flat ellipses, from well below rx = 8 ry^2 to far beyond it: the rim reaches x - rx and x + rx
// on the centre row, spans exactly what the fill spans, and closes the fill in (no fill pixel
// touches a blank one).
TEST_F(GraphicsTest, FlatEllipseRimReachesTheEndsOfTheFill) {
  for (int ry = 1; ry <= 4; ++ry) {
    for (int rx = 8; rx <= 200; ++rx) {
      const std::string at = "rx " + std::to_string(rx) + " ry " + std::to_string(ry);
      const Canvas rim = RimOf(rx, ry);
      int left = kScreenWidth, right = -1;
      for (int x = kCx - rx - 2; x <= kCx + rx + 2; ++x) {
        if (PixelOf(rim, x, kCy) != kRim) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
      ASSERT_EQ(left, kCx - rx) << at;
      ASSERT_EQ(right, kCx + rx) << at;
      const Box extent{kCx - rx, kCy - ry, kCx + rx, kCy + ry};
      ASSERT_EQ(BoxOfColour(rim, kRim), extent) << at;
      ASSERT_EQ(BoxOfColour(FillOf(rx, ry), kFill), extent) << at;

      // Fill and rim together: every fill pixel that shows has no blank neighbour.
      SetColor(kRim);
      SetFillStyle(SolidFill, kFill);
      FillEllipse(kCx, kCy, rx, ry);
      const Canvas both = CopyFrame();
      for (int y = kCy - ry; y <= kCy + ry; ++y)
        for (int x = kCx - rx; x <= kCx + rx; ++x) {
          if (PixelOf(both, x, y) != kFill) continue;
          for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
            ASSERT_NE(PixelOf(both, nx, ny), 0) << at << ": fill open at " << x << "," << y;
        }
    }
  }
}

// The flat ellipses differ from the textbook rim only on the centre row, by pixels added there.
TEST_F(GraphicsTest, FlatEllipseRimAddsOnlyCentreRowPixelsToTheMidpointRim) {
  for (int ry = 1; ry <= 4; ++ry) {
    for (int rx = 8; rx <= 200; ++rx) {
      const Canvas rim = RimOf(rx, ry);
      const Canvas reference = ReferenceEllipseRim(kCx, kCy, rx, ry);
      for (int y = kCy - ry - 1; y <= kCy + ry + 1; ++y)
        for (int x = kCx - rx - 1; x <= kCx + rx + 1; ++x) {
          const int got = PixelOf(rim, x, y), want = PixelOf(reference, x, y);
          if (y == kCy && want == 0) continue;
          ASSERT_EQ(got, want) << "rx " << rx << " ry " << ry << " at " << x << "," << y;
        }
    }
  }
}

// Every unequal pair of radii the scenes pass to FillEllipse (equal radii are drawn as the
// circle): clouds, pools, day 3's rock, the splat's growing ellipses. Their rims are the
// textbook midpoint rims, pixel for pixel.
TEST_F(GraphicsTest, TheScenesEllipsesKeepTheMidpointRim) {
  std::vector<std::array<int, 2>> radii = {
      {20, 35},  {40, 44},  {30, 40},  {20, 30},  {40, 39}, {35, 45}, {130, 40},
      {125, 40}, {118, 40}, {126, 40}, {100, 40}, {50, 30}, {9, 7},
  };
  for (int k = 1; k <= 11; ++k) radii.push_back({k, 2 * k});
  for (const auto& [rx, ry] : radii) {
    const Canvas rim = RimOf(rx, ry);
    const Canvas reference = ReferenceEllipseRim(kCx, kCy, rx, ry);
    int differing = 0;
    for (std::size_t i = 0; i < rim.size(); ++i) differing += rim[i] != reference[i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "rx " << rx << " ry " << ry;
  }
}

}  // namespace
}  // namespace tarvel
