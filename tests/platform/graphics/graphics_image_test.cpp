// Tests of screen images: their size, the exact round trip and clipping when putting back.
#include <random>

#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

using testing::Canvas;
using testing::GraphicsTest;

// Checks captured screen images through GetImage and PutImage on a screen of random pixels, where
// a shifted, swapped or lost pixel is likely to show. Each drawing test scribbles, copies the
// screen as the expected picture, captures a box, clears or keeps the screen, puts the image back
// and compares pixel by pixel. The copy must be taken before ClearDevice, since it is the sole
// record of the old pixels.
void Scribble(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> colour(0, 15);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) PutPixel(x, y, colour(rng));
  }
}

TEST(GraphicsImageSize, CountsFourPlanesOfWholeBytesPlusTheHeader) {
  // One pixel still takes a whole byte in each of four planes; a ninth column starts a second
  // byte, so 8 bytes a row.
  EXPECT_EQ(ImageSize(0, 0, 0, 0), 6u + 4u);
  EXPECT_EQ(ImageSize(0, 0, 7, 0), 6u + 4u);
  EXPECT_EQ(ImageSize(0, 0, 8, 0), 6u + 8u);
  EXPECT_EQ(ImageSize(10, 20, 0, 0), ImageSize(0, 0, 10, 20));
  EXPECT_EQ(ImageSize(0, 0, 639, 479), 6u + 4u * 480u * 80u);
  // The twelve captures of a whole run.
  const std::uint32_t total = 7 * ImageSize(0, 0, 100, 101) + 2 * ImageSize(0, 0, 12, 120) +
                              2 * ImageSize(0, 0, 16, 120) + ImageSize(0, 0, 21, 120);
  // For example, 101 columns need 13 bytes a plane, so 102 rows take 6 + 4 * 13 * 102 = 5310
  // bytes, seven times.
  EXPECT_EQ(total, 43492u);
}

TEST_F(GraphicsTest, ImagesRoundTripExactlyWithinTheirSize) {
  Scribble(7);
  const Canvas original = Screen();
  const int boxes[][4] = {{0, 0, 0, 0},         {10, 20, 110, 121}, {33, 5, 45, 125},
                          {639, 479, 600, 400}, {0, 0, 639, 479},   {1, 1, 22, 121}};
  for (const auto& b : boxes) {
    const std::uint32_t size = ImageSize(b[0], b[1], b[2], b[3]);
    // The 16 bytes past the computed size are guards: a capture that writes more than ImageSize
    // promised changes their 0xAB.
    std::vector<std::uint8_t> image(size + 16, 0xAB);
    GetImage(b[0], b[1], b[2], b[3], image.data());
    for (std::size_t i = size; i < image.size(); ++i) ASSERT_EQ(image[i], 0xAB) << "overrun";
    ClearDevice();
    // GetImage takes the corners in either order, but PutImage needs the top-left one, hence the
    // minima for the box from 639,479 to 600,400.
    PutImage(std::min(b[0], b[2]), std::min(b[1], b[3]), image.data(), NormalPut);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= std::min(b[0], b[2]) && x <= std::max(b[0], b[2]) &&
                            y >= std::min(b[1], b[3]) && y <= std::max(b[1], b[3]);
        const int want = inside ? original[static_cast<std::size_t>(y) * kScreenWidth + x] : 0;
        ASSERT_EQ(GetPixel(x, y), want) << x << "," << y;
      }
    }
    // Put the rest back for the next box.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        PutPixel(x, y, original[static_cast<std::size_t>(y) * kScreenWidth + x]);
      }
    }
  }
}

TEST_F(GraphicsTest, PutImageClipsAtTheScreenEdges) {
  Scribble(3);
  std::vector<std::uint8_t> image(ImageSize(100, 100, 140, 130));
  GetImage(100, 100, 140, 130, image.data());
  const Canvas original = Screen();
  // Captured partly off the screen and put back at the same place: the screen is unchanged.
  std::vector<std::uint8_t> edge(ImageSize(-5, -3, 30, 40));
  GetImage(-5, -3, 30, 40, edge.data());
  PutImage(-5, -3, edge.data(), NormalPut);
  EXPECT_EQ(Screen(), original);

  ClearDevice();
  // The image is 41 by 31, so its columns 20 to 40 land on x 0 to 20 and its rows 0 to 19 on y 460
  // to 479.
  PutImage(-20, 460, image.data(), NormalPut);  // only the top-right part shows
  // Wholly off the screen on both axes, so it must change nothing.
  PutImage(30000, -30000, image.data(), NormalPut);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int sx = x + 20, sy = y - 460;
      const bool inside = sx >= 0 && sx <= 40 && sy >= 0 && sy <= 30;
      const int want =
          inside ? original[static_cast<std::size_t>(100 + sy) * kScreenWidth + 100 + sx] : 0;
      ASSERT_EQ(GetPixel(x, y), want) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace tarvel
