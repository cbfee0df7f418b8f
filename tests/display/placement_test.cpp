// Where the picture lands and how it is filtered, for the screen sizes people have; and what the
// filters do to pixels: flat colour stays flat, hard edges stay hard at whole factors, and thin
// strokes survive a picture below 1x.
#include "display/placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/filtered_scaling.h"
#include "platform/graphics/graphics.h"
#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

TEST(PlacePictureTest, TheRectangleAndTheFilterForEachTargetSize) {
  struct Case {
    int w, h;
    Fit fit;
    PixelRect rect;
    int prescale;
    Filter filter;
  };
  const Case cases[] = {
      {640, 480, Fit::kFill, {0, 0, 640, 480}, 1, Filter::kNearest},
      {1024, 768, Fit::kFill, {0, 0, 1024, 768}, 1, Filter::kSharpFill},
      {1280, 800, Fit::kFill, {107, 0, 1066, 800}, 1, Filter::kSharpFill},
      {1366, 768, Fit::kFill, {171, 0, 1024, 768}, 1, Filter::kSharpFill},
      {1920, 1080, Fit::kFill, {240, 0, 1440, 1080}, 2, Filter::kSharpFill},
      {2560, 1440, Fit::kFill, {320, 0, 1920, 1440}, 3, Filter::kNearest},
      {500, 400, Fit::kFill, {0, 12, 500, 375}, 1, Filter::kArea},
      // Whole factors only, as a window at its chosen size shows it.
      {1366, 768, Fit::kInteger, {363, 144, 640, 480}, 1, Filter::kNearest},
      {1920, 1080, Fit::kInteger, {320, 60, 1280, 960}, 2, Filter::kNearest},
      {500, 400, Fit::kInteger, {0, 12, 500, 375}, 1, Filter::kArea},
      {0, 400, Fit::kFill, {}, 1, Filter::kNearest},
  };
  for (const Case& c : cases) {
    const Placement p = PlacePicture(c.w, c.h, c.fit);
    EXPECT_EQ(p.rect, c.rect) << c.w << "x" << c.h;
    if (p.rect.Empty()) continue;
    EXPECT_EQ(p.prescale, c.prescale) << c.w << "x" << c.h;
    EXPECT_EQ(p.filter, c.filter) << c.w << "x" << c.h;
  }
}

struct Painted {
  int w, h;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                  static_cast<std::size_t>(x)];
  }
};

ScreenPalette Colours() {
  ScreenPalette p;
  for (std::size_t k = 0; k < p.size(); ++k) p[k] = PaletteColor(static_cast<int>(k));
  return p;
}

Painted Paint(const std::vector<std::uint8_t>& screen, int w, int h, Fit fit) {
  Painted out{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0)};
  FilteredScaler scaler;
  const Placement place = PlacePicture(w, h, fit);
  scaler.Configure(place);
  scaler.Paint(screen.data(), Colours(), PixelRect{0, 0, kScreenWidth, kScreenHeight},
               reinterpret_cast<std::uint8_t*>(out.pixels.data()), w * 4, PixelLayout{});
  return out;
}

std::uint32_t Packed(int index) {
  const Rgb c = PaletteColor(index);
  return 0xff000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

TEST(FilteredScalerTest, AFlatScreenStaysOneColourAndFillsJustItsRectangle) {
  const std::vector<std::uint8_t> screen(kScreenPixels, 9);
  for (auto [w, h] : {std::pair{1366, 768}, {1920, 1080}, {500, 400}, {321, 241}}) {
    const Painted p = Paint(screen, w, h, Fit::kFill);
    const PixelRect r = PlacePicture(w, h, Fit::kFill).rect;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        ASSERT_EQ(p.at(x, y), inside ? Packed(9) : 0u) << w << "x" << h << " at " << x << "," << y;
      }
  }
}

TEST(FilteredScalerTest, TheSharpFillBlendsOnlyAtTheEdgesBetweenScreenPixels) {
  // Blocks of 8x8 pixels in two colours: at 1920x1080 (prescale 2, then 1.125x) the target pixels
  // inside a block are its colour exactly, and every blend lies between the two.
  std::vector<std::uint8_t> screen(kScreenPixels);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      screen[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] =
          ((x / 8 + y / 8) % 2) != 0 ? 15 : 1;
  const Painted p = Paint(screen, 1920, 1080, Fit::kFill);
  std::size_t exact = 0;
  std::size_t total = 0;
  for (int y = 0; y < 1080; ++y)
    for (int x = 240; x < 240 + 1440; ++x) {
      const std::uint32_t v = p.at(x, y);
      ++total;
      if (v == Packed(15) || v == Packed(1)) ++exact;
      // Colour 1 is (0, 0, 170), colour 15 white: a blend has equal red and green, blue >= them.
      const std::uint32_t r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
      ASSERT_EQ(r, g) << x << "," << y;
      ASSERT_GE(b, r) << x << "," << y;
    }
  EXPECT_GT(exact * 4, total * 3) << "most pixels should be exact copies";
}

TEST(FilteredScalerTest, BelowOneXEveryThinStrokeStillShows) {
  // One-pixel lines on every screen row (and, apart, every column) in colour 15 on black: shrunk
  // to 500x375, every target row (column) is reached by some line, so none is dropped.
  for (bool rows : {true, false}) {
    std::vector<std::uint8_t> screen(kScreenPixels, 0);
    const int step = 7;  // lines far apart: each has to survive on its own
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if ((rows ? y : x) % step == 3)
          screen[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = 15;
    const Painted p = Paint(screen, 500, 400, Fit::kFill);
    const PixelRect r = PlacePicture(500, 400, Fit::kFill).rect;
    const int lines = ((rows ? kScreenHeight : kScreenWidth) - 3 + step - 1) / step;
    int seen = 0;
    const int n = rows ? r.h : r.w;
    bool lit_before = false;
    for (int t = 0; t < n; ++t) {
      const std::uint32_t v = rows ? p.at(r.x + r.w / 2, r.y + t) : p.at(r.x + t, r.y + r.h / 2);
      const bool lit = (v & 0xffffff) != 0;
      if (lit && !lit_before) ++seen;
      lit_before = lit;
    }
    EXPECT_EQ(seen, lines) << (rows ? "rows" : "columns");
  }
}

class LogoBelowOneXTest : public testing::GraphicsTest {};

TEST_F(LogoBelowOneXTest, NoRowOrColumnOfTheLogoIsDropped) {
  // The opening card's logo in its thin stroked font, shrunk into a 400x300 window: every target
  // row and column whose screen rows (columns) hold a stroke shows some of it.
  ASSERT_GE(RegisterGraphFont(EuroFontBlob()), 0);
  SetColor(15);
  SetTextStyle(EuroFont, HorizDir, 8);
  OutTextXY(110, 80, "OrKaNu");
  const std::vector<std::uint8_t> screen(FramePixels(), FramePixels() + kScreenPixels);
  const Painted p = Paint(screen, 400, 300, Fit::kFill);
  const PixelRect r = PlacePicture(400, 300, Fit::kFill).rect;
  ASSERT_EQ(r, (PixelRect{0, 0, 400, 300}));
  auto stroke_in = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (screen[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] != 0)
          return true;
    return false;
  };
  auto lit = [&](int x, int y) { return (p.at(x, y) & 0xffffff) != 0; };
  int rows_checked = 0;
  for (int t = 0; t < r.h; ++t) {
    const int y0 = t * kScreenHeight / r.h;
    const int y1 = ((t + 1) * kScreenHeight + r.h - 1) / r.h;
    if (!stroke_in(0, kScreenWidth, y0, y1)) continue;
    bool any = false;
    for (int x = 0; x < r.w && !any; ++x) any = lit(x, t);
    EXPECT_TRUE(any) << "target row " << t << " lost screen rows " << y0 << ".." << y1 - 1;
    ++rows_checked;
  }
  int columns_checked = 0;
  for (int t = 0; t < r.w; ++t) {
    const int x0 = t * kScreenWidth / r.w;
    const int x1 = ((t + 1) * kScreenWidth + r.w - 1) / r.w;
    if (!stroke_in(x0, x1, 0, kScreenHeight)) continue;
    bool any = false;
    for (int y = 0; y < r.h && !any; ++y) any = lit(t, y);
    EXPECT_TRUE(any) << "target column " << t << " lost screen columns " << x0 << ".." << x1 - 1;
    ++columns_checked;
  }
  EXPECT_GT(rows_checked, 50);
  EXPECT_GT(columns_checked, 100);
}

TEST(FilteredScalerTest, TheTargetRectangleOfAChangeCoversEveryPixelItReaches) {
  FilteredScaler scaler;
  scaler.Configure(PlacePicture(1366, 768, Fit::kFill));
  // One screen pixel at (100, 50): 1.6x, so it reaches two or three target pixels each way.
  const PixelRect t = scaler.TargetRectOf(PixelRect{100, 50, 1, 1});
  EXPECT_GE(t.w, 2);
  EXPECT_LE(t.w, 3);
  EXPECT_GE(t.h, 2);
  EXPECT_LE(t.h, 3);
  EXPECT_EQ(t.x, 171 + 160 - (t.w == 3 ? 1 : 0));
  EXPECT_EQ(scaler.TargetRectOf(PixelRect{}), PixelRect{});
}

}  // namespace
}  // namespace tarvel
