// The signature: its strokes and letters, DrawSignature's placement and clipping, and the zoom.
#include <algorithm>
#include <vector>

#include "tests/support/scene_fixture.h"
#include "titles/titles.h"

namespace tarvel::testing {
namespace {

using SignatureTest = SceneTest;

void PlaceMark(int x, int y, int size) {
  Stage().PropX = static_cast<std::int16_t>(x);
  Stage().PropY = static_cast<std::int16_t>(y);
  Stage().Size = static_cast<std::uint8_t>(size);
}

// Drawn at scale 1, the mark's columns fall into six letters standing on the baseline 5 units
// apart, 30, 20, 20, 20, 30 and 30 units tall, from u = 0 to u = 125; and its strokes are the 19
// grid strokes of those letters, drawn letter by letter from left to right.
TEST_F(SignatureTest, SixLettersOfNineteenGridStrokes) {
  constexpr int kX = 100, kY = 200;
  PlaceMark(kX, kY, 1);
  SetColor(15);
  DrawSignature();

  struct Letter {
    int u1, u2, height;
    bool on_baseline;
  };
  std::vector<Letter> letters;
  bool in_letter = false;
  for (int x = 0; x < kScreenWidth; ++x) {
    int top = kY + 1;
    bool baseline = false;
    for (int y = 0; y < kScreenHeight; ++y) {
      if (Pixel(x, y) != 15) continue;
      top = std::min(top, y);
      baseline = baseline || y == kY;
      EXPECT_LE(y, kY) << "below the baseline at x " << x;
    }
    const bool inked = top <= kY;
    if (inked && !in_letter) letters.push_back({x - kX, x - kX, 0, false});
    if (inked) {
      letters.back().u2 = x - kX;
      letters.back().height = std::max(letters.back().height, kY - top);
      letters.back().on_baseline = letters.back().on_baseline || baseline;
    }
    in_letter = inked;
  }

  ASSERT_EQ(letters.size(), 6u);
  EXPECT_EQ(letters.front().u1, 0);
  EXPECT_EQ(letters.back().u2, 125);
  const int heights[6] = {30, 20, 20, 20, 30, 30};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(letters[i].height, heights[i]) << "letter " << i + 1;
    EXPECT_TRUE(letters[i].on_baseline) << "letter " << i + 1;
    if (i > 0) {
      EXPECT_EQ(letters[i].u1 - letters[i - 1].u2, 5) << "before letter " << i + 1;
    }
  }

  ASSERT_EQ(kSignatureStrokes.size(), 19u);
  std::size_t letter = 0;
  for (const SignatureStroke& s : kSignatureStrokes) {
    for (int c : {s.u1, s.v1, s.u2, s.v2}) EXPECT_EQ(c % 5, 0);
    for (int u : {s.u1, s.u2}) EXPECT_TRUE(u >= 0 && u <= 125);
    for (int v : {s.v1, s.v2}) EXPECT_TRUE(v >= 0 && v <= 30);
    while (letter < letters.size() && s.u1 > letters[letter].u2) ++letter;
    ASSERT_LT(letter, letters.size());
    EXPECT_GE(s.u1, letters[letter].u1) << "stroke out of letter order";
    EXPECT_TRUE(s.u2 >= letters[letter].u1 && s.u2 <= letters[letter].u2);
  }
}

TEST_F(SignatureTest, SizeZeroSetsExactlyTheOriginPixelInTheCurrentColour) {
  PlaceMark(305, 330, 0);
  SetColor(10);
  DrawSignature();
  EXPECT_EQ(ScreenPixelsOf(10), (PixelSet{{305, 330}}));
  EXPECT_EQ(ScreenPixelsOf(0).size(), kScreenPixels - 1);
  EXPECT_EQ(GetColor(), 10);
}

// The last zoom frame: from x = 55 the mark reaches x = 680, so its right end is clipped at the
// screen edge; nothing of it reappears at the left.
TEST_F(SignatureTest, FullSizeMarkPastTheRightEdgeIsClippedWithoutWrapping) {
  PlaceMark(55, 330, 5);
  SetColor(7);
  DrawSignature();
  const PixelSet inked = ScreenPixelsOf(7);
  EXPECT_EQ(BoxOf(inked), (Box{55, 180, 639, 330}));
  EXPECT_TRUE(inked.count({639, 230}) + inked.count({639, 330}) > 0);
  EXPECT_EQ(inked.size() + ScreenPixelsOf(0).size(), kScreenPixels);
}

// Frame k stands at (305 - 50k, 330) at scale k: a dot, then marks that grow to the right and
// upwards while their left end moves left; the last one is clipped at x = 639.
TEST_F(SignatureTest, ZoomDrawsSixGrowingFramesThenSettlesLightGreyOnGreen) {
  std::vector<Box> frames;
  FrameSampler& sampler = Sample();
  sampler.on_frame = [&](std::size_t i) {
    if (sampler.samples[i].ms == 50) frames.push_back(BoxOf(10));
  };

  ZoomSignature();

  EXPECT_EQ(recorder().delay_ms(), (std::vector<std::uint64_t>{50, 50, 50, 50, 50, 50, 4000}));
  ASSERT_EQ(frames.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(frames[k], (Box{305 - 50 * k, 330 - 30 * k, std::min(639, 305 + 75 * k), 330}))
        << "frame " << k;
  }
  EXPECT_EQ(DescribeStage(Stage()),
            "ManX=0 ManY=0 PropX=7 PropY=331 LegA=0 LegB=0 Step=0 Size=5 Aux=0");
  EXPECT_EQ(GetColor(), 7);

  // The light grey mark lies 2 right and 1 below the green one, which stays as its edge.
  const PixelSet grey = ScreenPixelsOf(7);
  const PixelSet green = ScreenPixelsOf(10);
  EXPECT_EQ(BoxOf(grey), (Box{7, 181, 632, 331}));
  EXPECT_EQ(BoxOf(green), (Box{5, 180, 630, 330}));
  std::size_t edged = 0;
  for (auto [x, y] : grey) edged += green.count({x - 2, y - 1});
  EXPECT_GT(edged, grey.size() / 2);
  // Every frame was erased in dark grey: the green left is that of the settled mark alone.
  ClearDevice();
  PlaceMark(5, 330, 5);
  SetColor(10);
  DrawSignature();
  PlaceMark(7, 331, 5);
  SetColor(7);
  DrawSignature();
  EXPECT_EQ(green, ScreenPixelsOf(10));
}

}  // namespace
}  // namespace tarvel::testing
