// Cart and tower: their shapes, the ramp fill, and the two pushes with what their erases leave.
#include "stage/stage.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

class CartTowerTest : public SceneTest {
 protected:
  void PlaceProp(int x, int y, int size) {
    Stage().PropX = static_cast<std::int16_t>(x);
    Stage().PropY = static_cast<std::int16_t>(y);
    Stage().Size = static_cast<std::uint8_t>(size);
  }
  void PlaceMan(int x, int y, int legA, int legB) {
    Stage().ManX = static_cast<std::int16_t>(x);
    Stage().ManY = static_cast<std::int16_t>(y);
    Stage().LegA = static_cast<std::uint8_t>(legA);
    Stage().LegB = static_cast<std::uint8_t>(legB);
  }
  // Plain grass over the whole screen.
  static void Lawn() {
    SetFillStyle(SolidFill, 2);
    Bar(0, 0, 639, 479);
  }
};

TEST_F(CartTowerTest, CartIsABodyOnTwoOutlinedWheels) {
  PlaceProp(230, 370, 30);
  DrawCart(6);
  EXPECT_EQ(BoxOf(6), (Box{260, 380, 330, 437}));
  EXPECT_EQ(Pixel(295, 405), 6);  // solid body
  EXPECT_EQ(Pixel(270, 437), 6);  // wheel bottoms
  EXPECT_EQ(Pixel(320, 437), 6);
  EXPECT_EQ(Pixel(270, 433), 0);  // wheels are outlines
  EXPECT_EQ(GetColor(), 6);
  EXPECT_EQ(Stage().PropX, 230);
}

TEST_F(CartTowerTest, TowerAddsRampAndPlankAsLongAsSizeSays) {
  PlaceProp(230, 370, 30);
  DrawTower(6);
  EXPECT_EQ(BoxOf(6), (Box{230, 380, 390, 437}));
  EXPECT_EQ(Pixel(230, 430), 6);  // ramp foot
  EXPECT_EQ(Pixel(245, 405), 6);  // on the slope
  EXPECT_EQ(Pixel(250, 420), 0);  // the ramp is hollow until filled
  EXPECT_EQ(Pixel(390, 385), 6);  // plank end, six rows
  EXPECT_EQ(Pixel(390, 386), 0);
  WriteDebugPng("tower_outline");

  // Size 0: no ramp, and the plank collapses into the body's right column.
  ClearDevice();
  PlaceProp(230, 370, 0);
  DrawTower(6);
  EXPECT_EQ(BoxOf(6), (Box{260, 380, 330, 437}));
}

TEST_F(CartTowerTest, FilledTowerFillsExactlyTheRampTriangle) {
  PlaceProp(230, 370, 30);
  DrawTowerFilled();
  EXPECT_EQ(BoxOf(6), (Box{230, 380, 390, 437}));
  // Row 420 of the ramp: the slope crosses it at x = 236; brown from there to the body.
  for (int x = 236; x <= 330; ++x) EXPECT_EQ(Pixel(x, 420), 6) << x;
  EXPECT_EQ(Pixel(234, 420), 0);
  EXPECT_EQ(Pixel(229, 420), 0);
  EXPECT_EQ(GetColor(), 6);
  WriteDebugPng("tower");
}

TEST_F(CartTowerTest, PushCartRightMovesBothAndErasesOnGrass) {
  Lawn();
  const auto grass = CopyFrame();
  PlaceProp(40, 370, 0);
  PlaceMan(50, 390, 10, 12);
  FrameSampler& sampler = Sample();
  PushCartRight();

  ASSERT_EQ(sampler.samples.size(), 15u);
  EXPECT_EQ(recorder().delay_total_ms(), 600u);
  for (std::size_t f = 0; f < 15; ++f) {
    // During frame k the figure is k and the cart k - 1 pixels along.
    EXPECT_EQ(sampler.samples[f].ManX, 51 + static_cast<int>(f));
    EXPECT_EQ(sampler.samples[f].PropX, 40 + static_cast<int>(f));
  }
  EXPECT_EQ(sampler.samples[8].LegB, 18);
  EXPECT_EQ(sampler.samples[9].LegA, 5);
  EXPECT_EQ(DescribeStage(Stage()),
            "ManX=65 ManY=390 PropX=55 PropY=370 LegA=10 LegB=12 Step=0 Size=0 Aux=0");
  EXPECT_EQ(GetColor(), 2);
  EXPECT_TRUE(DiffFrames(grass, CopyFrame()).empty());
}

// After a tower push only the light green ramp interior at PropX - 1 is left on the grass.
TEST_F(CartTowerTest, PushTowerRightLeavesOnlyTheLightGreenRamp) {
  Lawn();
  const auto grass = CopyFrame();
  PlaceProp(20, 370, 30);
  PlaceMan(117, 388, 10, 11);
  DrawTowerFilled();
  FrameSampler& sampler = Sample();

  for (int call = 1; call <= 2; ++call) {
    sampler.samples.clear();
    recorder().Clear();
    StageState want = Stage();
    PushTowerRight();
    ASSERT_EQ(sampler.samples.size(), 15u);
    EXPECT_EQ(recorder().delay_total_ms(), 1350u);
    want.ManX = static_cast<std::int16_t>(117 + 15 * call);
    want.PropX = static_cast<std::int16_t>(20 + 15 * call);
    want.LegA = 3;
    want.LegB = 18;
    EXPECT_EQ(DescribeStage(Stage()), DescribeStage(want));
    EXPECT_EQ(GetColor(), 2);

    // LegB counts down six from its entry value (11, then 18), LegA rises 5 to 10; then LegB
    // runs 10 to 18 under the leg rule.
    const int entry_b = call == 1 ? 11 : 18;
    for (std::size_t f = 0; f < 6; ++f) {
      EXPECT_EQ(sampler.samples[f].LegA, 5 + static_cast<int>(f));
      EXPECT_EQ(sampler.samples[f].LegB, entry_b - 1 - static_cast<int>(f));
    }
    for (std::size_t f = 6; f < 15; ++f) {
      EXPECT_EQ(sampler.samples[f].LegB, 10 + static_cast<int>(f) - 6);
    }
    EXPECT_EQ(sampler.samples[14].LegA, 3);

    const int px = Stage().PropX - 1;
    const auto diffs = DiffFrames(grass, CopyFrame());
    ASSERT_GT(diffs.size(), 600u);
    for (const PixelDiff& d : diffs) {
      EXPECT_EQ(d.after, 10);
      EXPECT_GE(d.x, px);
      EXPECT_LT(d.x, px + 30);
      EXPECT_GT(d.y, 380);
      EXPECT_LT(d.y, 430);
    }
    EXPECT_EQ(Pixel(px + 20, 420), 10);
    EXPECT_EQ(Pixel(px + 25, 400), 10);
    if (call == 1) WriteDebugPng("tower_push_after");
  }
}

}  // namespace
}  // namespace tarvel::testing
