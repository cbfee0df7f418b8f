// Tests of the scaler's pixel work: the changed box, where the screen sits in a window, the packing
// of the palette and the scaled conversion, each against a plain pixel-by-pixel reference.
#include "display/scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "display/placement.h"
#include "display/scan_composer.h"
#include "platform/graphics/graphics.h"

namespace tarvel {
namespace {

using Screen = std::vector<std::uint8_t>;

std::size_t At(int x, int y) {
  return std::size_t{static_cast<unsigned>(y)} * kScreenWidth + x;
}

// The bounding box of the differing pixels, one pixel at a time.
PixelRect ReferenceBox(const Screen& a, const Screen& b) {
  int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (a[At(x, y)] == b[At(x, y)]) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(ChangedBox, IsTheBoundingBoxOfTheChangedPixels) {
  const Screen before(kScreenPixels, 3);
  // Pixels at the corners, at and around the 8-byte steps of the row scan, and a spread.
  const std::vector<std::vector<std::pair<int, int>>> cases = {
      {},
      {{0, 0}},
      {{639, 479}},
      {{7, 10}, {8, 11}},
      {{632, 5}, {631, 6}},
      {{320, 0}, {5, 479}},
      {{100, 200}, {90, 300}, {400, 250}, {630, 201}},
  };
  for (const auto& pixels : cases) {
    Screen now = before;
    for (auto [x, y] : pixels) now[At(x, y)] = 9;
    EXPECT_EQ(ChangedBox(now.data(), before.data()), ReferenceBox(now, before))
        << pixels.size() << " pixels";
  }
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    Screen now = before;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) {
      now[random() % kScreenPixels] = static_cast<std::uint8_t>(random() % 16);
    }
    ASSERT_EQ(ChangedBox(now.data(), before.data()), ReferenceBox(now, before)) << round;
  }
}

TEST(ChangedBox, SkipsTheRowsWhoseKeysAreTheSame) {
  const Screen before(kScreenPixels, 3);
  Screen now = before;
  now[At(10, 100)] = 9;
  now[At(600, 300)] = 9;
  now[At(50, 400)] = 9;
  std::vector<std::uint64_t> rows_before(kScreenHeight, 77);
  std::vector<std::uint64_t> rows_now = rows_before;
  // Rows 100 and 300 were drawn again from something else; row 400 says it holds what it held
  // (a key never lies, so its change is not looked for).
  rows_now[100] = 78;
  rows_now[300] = 79;
  EXPECT_EQ(ChangedBox(now.data(), before.data(), rows_now.data(), rows_before.data()),
            (PixelRect{10, 100, 591, 201}));
  // A row not known on either side is always compared.
  rows_before[400] = ComposedScreen::kNotDrawn;
  rows_now[400] = ComposedScreen::kNotDrawn;
  EXPECT_EQ(ChangedBox(now.data(), before.data(), rows_now.data(), rows_before.data()),
            ReferenceBox(now, before));
  EXPECT_EQ(ChangedBox(now.data(), before.data()), ReferenceBox(now, before));
}

// The window at its own size: whole factors, or the 4:3 rectangle below 1x.
TEST(PlaceScreen, LargestWholeFactorCentredOrShrunkToFit) {
  struct Case {
    int w, h;
    PixelRect place;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},     {1280, 1024, {0, 32, 1280, 960}},
      {1300, 500, {330, 10, 640, 480}}, {1919, 1440, {319, 240, 1280, 960}},
      {320, 240, {0, 0, 320, 240}},     {400, 240, {40, 0, 320, 240}},
      {320, 400, {0, 80, 320, 240}},    {0, 480, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlacePicture(c.w, c.h, Fit::kInteger).rect, c.place) << c.w << "x" << c.h;
}

// A test screen of varied indices (some above 15, which show as their low four bits).
Screen Pattern(unsigned seed) {
  Screen s(kScreenPixels);
  std::mt19937 random(seed);
  for (auto& p : s) p = static_cast<std::uint8_t>(random() % 32);
  return s;
}

constexpr std::uint32_t kUntouched = 0xdeadbeef;

struct Target {
  int w, h;
  std::vector<std::uint32_t> pixels;
  Target(int width, int height)
      : w(width), h(height), pixels(std::size_t(width) * std::size_t(height), kUntouched) {}
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
  int pitch() const { return w * 4; }
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(w) + x]; }
};

PackedPalette TestPalette() {
  PackedPalette p{};
  for (std::uint32_t k = 0; k < 16; ++k) p[k] = 0xff000000u | (k * 0x111111u);
  return p;
}

// The one packing, for each target that takes it: the window (ARGB8888 and a surface that drops
// low bits, as SDL_MapRGB does), the canvas (bytes R, G, B, A) and a video frame (bgr0).
TEST(PackPalette, PutsEachChannelWhereTheTargetTakesIt) {
  struct Case {
    const char* what;
    PixelLayout layout;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"argb8888", PixelLayout{}, 0xff5555ffu},
      {"rgba bytes", PixelLayout{0, 8, 16}, 0xffff5555u},
      {"bgr0 bytes", PixelLayout{16, 8, 0, 0}, 0x005555ffu},
      {"rgb565", PixelLayout{11, 5, 0, 0, 3, 2, 3}, (0x55u >> 3 << 11) | (0x55u >> 2 << 5) | 0x1f},
  };
  ScreenPalette colours{};
  colours[9] = Rgb{0x55, 0x55, 0xff};
  for (const Case& c : cases) {
    EXPECT_EQ(PackPalette(colours, c.layout)[9], c.want) << c.what;
    EXPECT_EQ(PackPalette(colours, c.layout)[0], c.layout.alpha) << c.what;
  }
}

TEST(PaintScreenRect, EveryTargetPixelShowsTheScreenPixelItFallsOn) {
  const PackedPalette palette = TestPalette();
  const Screen screen = Pattern(1);
  for (auto [w, h] : {std::pair{640, 480}, {1300, 1000}, {1920, 1440}}) {
    Target target(w, h);
    const PixelRect place = PlacePicture(w, h, Fit::kInteger).rect;
    PaintScreenRect(screen.data(), palette, place, {0, 0, kScreenWidth, kScreenHeight},
                    target.bytes(), target.pitch());
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inside =
            x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
        std::uint32_t want = kUntouched;
        if (inside) {
          const int sx = (x - place.x) * kScreenWidth / place.w;
          const int sy = (y - place.y) * kScreenHeight / place.h;
          want = palette[screen[At(sx, sy)] & 15];
        }
        if (target.at(x, y) != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << w << "x" << h;
  }
}

TEST(PaintScreenRect, PaintingTheChangedBoxGivesTheSameWindowAsPaintingAll) {
  const PackedPalette palette = TestPalette();
  const Screen before = Pattern(2);
  const PixelRect boxes[] = {
      {0, 0, 1, 1}, {639, 479, 1, 1}, {13, 7, 101, 3}, {300, 200, 40, 90}, {0, 100, 640, 1},
  };
  for (auto [w, h] : {std::pair{640, 480}, {1280, 1024}, {1925, 1500}}) {
    const PixelRect place = PlacePicture(w, h, Fit::kInteger).rect;
    for (const PixelRect& box : boxes) {
      Screen after = before;
      for (int y = box.y; y < box.y + box.h; ++y) {
        for (int x = box.x; x < box.x + box.w; ++x) after[At(x, y)] ^= 5;
      }
      const PixelRect whole{0, 0, kScreenWidth, kScreenHeight};
      Target partial(w, h);
      PaintScreenRect(before.data(), palette, place, whole, partial.bytes(), partial.pitch());
      PaintScreenRect(after.data(), palette, place, box, partial.bytes(), partial.pitch());
      Target full(w, h);
      PaintScreenRect(after.data(), palette, place, whole, full.bytes(), full.pitch());
      EXPECT_EQ(partial.pixels, full.pixels)
          << w << "x" << h << " box " << box.x << "," << box.y << " " << box.w << "x" << box.h;

      // Only the target rectangle handed to the window system is painted.
      Target untouched(w, h);
      PaintScreenRect(after.data(), palette, place, box, untouched.bytes(), untouched.pitch());
      const PixelRect t = TargetRectOf(place, box);
      int outside = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const bool in = x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h;
          if (!in && untouched.at(x, y) != kUntouched) ++outside;
        }
      }
      EXPECT_EQ(outside, 0) << w << "x" << h;
    }
  }
}

}  // namespace
}  // namespace tarvel
