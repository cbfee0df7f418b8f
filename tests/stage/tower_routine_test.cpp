// Tower routine: the approach, the ramp climb, the bounces and the splat, with their frames,
// delays, the values they leave and what their erases leave on the screen.
#include <algorithm>
#include <map>

#include "stage/stage.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

class TowerRoutineTest : public SceneTest {
 protected:
  // The backdrop with the filled tower at its fixed place, as EnterTower leaves it.
  void TowerScene() {
    Stage().Aux = 150;
    DrawBackdrop();
    Stage().PropX = 230;
    Stage().PropY = 370;
    Stage().Size = 30;
    DrawTowerFilled();
    recorder().Clear();
  }
};

TEST_F(TowerRoutineTest, EnterTowerBringsTheFigureToThePlankEnd) {
  TowerScene();
  const auto expected = CopyFrame();
  ClearDevice();
  ResetStage();
  Stage().Aux = 150;
  DrawBackdrop();
  recorder().Clear();
  FrameSampler& sampler = Sample();

  EnterTower();

  EXPECT_EQ(recorder().delay_total_ms(), 9250u);
  EXPECT_EQ(recorder().delay_count(), 16u * 15 + 1 + 45 + 1 + 7 * 15);
  const StageState& s = Stage();
  EXPECT_EQ(DescribeStage(s),
            "ManX=360 ManY=333 PropX=230 PropY=370 LegA=10 LegB=12 Step=1 Size=30 Aux=150");
  EXPECT_EQ(GetColor(), 9);

  // The walk in ends at ManX 210; the stand on top lasts 500 ms at ManX 255.
  EXPECT_EQ(sampler.samples[239].ManX, 210);
  EXPECT_EQ(sampler.samples[240].ms, 50u);
  EXPECT_EQ(sampler.samples[286].ms, 500u);
  EXPECT_EQ(sampler.samples[286].ManX, 255);
  EXPECT_EQ(sampler.samples[286].ManY, 333);

  // Every erase covered its drawing: only the backdrop and the tower are left, and the capture
  // holds the tower rectangle as it stands.
  EXPECT_TRUE(DiffFrames(expected, CopyFrame(), /*as_shown=*/true).empty());
  ASSERT_NE(s.SavedImage, nullptr);
  const auto now = CopyFrame();
  PutImage(210, 335, s.SavedImage, NormalPut);
  EXPECT_TRUE(DiffFrames(now, CopyFrame(), /*as_shown=*/true).empty());
  WriteDebugPng("enter_tower_end");
}

TEST_F(TowerRoutineTest, EscapeInEnterTowerStopsBeforeTheRampFill) {
  Stage().Aux = 150;
  DrawBackdrop();
  recorder().Clear();
  FrameSampler& sampler = Sample();
  run().ScheduleKey(run().show_time(), KeyStroke{27, 0});
  EXPECT_EQ(RunUntilHalt([] { EnterTower(); }), 1);
  EXPECT_EQ(recorder().delay_count(), 0u);
  // The outline is drawn, the ramp not yet filled.
  ASSERT_EQ(sampler.closing_frame.size(), kScreenPixels);
  EXPECT_EQ(sampler.closing_frame[400 * kScreenWidth + 260], 6);
  EXPECT_EQ(sampler.closing_frame[420 * kScreenWidth + 250], 2);
}

TEST_F(TowerRoutineTest, EnterTowerChecksEscapeOnce) {
  Stage().Aux = 150;
  DrawBackdrop();
  recorder().Clear();
  EXPECT_EQ(RunUntilHalt([] { EnterTower(); }), -1);
  EXPECT_EQ(recorder().events_named("check").size(), 1u);
}

TEST_F(TowerRoutineTest, ClimbRampMakesThreeFlightsAndRestoresTheTower) {
  TowerScene();
  CaptureImage(210, 335, 310, 436);
  const auto before = CopyFrame();
  Stage().ManX = 210;
  Stage().ManY = 390;
  Stage().LegA = 10;
  Stage().Step = 1;
  FrameSampler& sampler = Sample();
  sampler.ShootFrame(20, "climb_frame21");

  ClimbRamp();

  ASSERT_EQ(sampler.samples.size(), 45u);
  EXPECT_EQ(recorder().delay_total_ms(), 1800u);
  // Three flights of 15 frames, lifted a further 4 and 6 px between them without a frame.
  const int flight_top[3] = {389, 370, 349};
  for (std::size_t f = 0; f < 45; ++f) {
    EXPECT_EQ(sampler.samples[f].ManX, 211 + static_cast<int>(f)) << f;
    EXPECT_EQ(sampler.samples[f].ManY, flight_top[f / 15] - static_cast<int>(f % 15)) << f;
    EXPECT_EQ(sampler.samples[f].ms, 40u);
  }
  EXPECT_EQ(DescribeStage(Stage()),
            "ManX=255 ManY=327 PropX=230 PropY=370 LegA=10 LegB=12 Step=4 Size=30 Aux=150");
  EXPECT_EQ(GetColor(), 13);
  EXPECT_TRUE(DiffFrames(before, CopyFrame()).empty());

  // Entered with Step = 2 it makes two flights.
  sampler.samples.clear();
  Stage().ManX = 210;
  Stage().ManY = 390;
  Stage().Step = 2;
  ClimbRamp();
  EXPECT_EQ(sampler.samples.size(), 30u);
  EXPECT_EQ(Stage().Step, 4);
  EXPECT_EQ(Stage().ManY, 390 - 30 - 6 - 8);
}

TEST_F(TowerRoutineTest, BounceOnPlankMakesSixEverHigherFasterBounces) {
  TowerScene();
  const auto before = CopyFrame();
  Stage().ManX = 360;
  Stage().ManY = 333;
  Stage().Step = 1;
  Stage().LegA = 10;
  Stage().LegB = 12;
  FrameSampler& sampler = Sample();
  sampler.ShootFrame(620, "bounce");

  BounceOnPlank();

  ASSERT_EQ(sampler.samples.size(), 936u);
  EXPECT_EQ(recorder().delay_total_ms(), 4098u);
  // Per bounce n: 2 * (30n - 27) frames of 9 - n ms, the top at 360 - 30n drawn 2 px right.
  std::map<std::uint64_t, int> frames, top, top_x;
  for (const FrameSample& s : sampler.samples) {
    ++frames[s.ms];
    if (!top.contains(s.ms) || s.ManY < top[s.ms]) {
      top[s.ms] = s.ManY;
      top_x[s.ms] = s.ManX;
    }
  }
  for (int n = 1; n <= 6; ++n) {
    const auto ms = static_cast<std::uint64_t>(9 - n);
    EXPECT_EQ(frames[ms], 2 * (30 * n - 27)) << n;
    EXPECT_EQ(top[ms], 360 - 30 * n) << n;
    EXPECT_EQ(top_x[ms], 360 + 5 * (n - 1) + 2) << n;
  }
  EXPECT_EQ(DescribeStage(Stage()),
            "ManX=390 ManY=333 PropX=230 PropY=370 LegA=10 LegB=12 Step=7 Size=30 Aux=150");
  EXPECT_EQ(GetColor(), 9);
  // Erased in the sky throughout.
  EXPECT_TRUE(DiffFrames(before, CopyFrame(), /*as_shown=*/true).empty());
}

TEST_F(TowerRoutineTest, BounceFrameWaitsNineMinusStep) {
  for (int step = 1; step <= 6; ++step) {
    recorder().Clear();
    Stage().Step = static_cast<std::uint8_t>(step);
    BounceFrame();
    ASSERT_EQ(recorder().delay_count(), 1u);
    EXPECT_EQ(recorder().delay_total_ms(), static_cast<std::uint64_t>(9 - step));
    EXPECT_EQ(GetColor(), 9);
  }
}

TEST_F(TowerRoutineTest, SplatGrowsARedEllipseUnderHeadAndLimb) {
  SetFillStyle(SolidFill, 2);
  Bar(0, 0, 639, 479);
  Stage().ManX = 342;
  Stage().ManY = 388;
  const StageState before = Stage();

  Splat();

  EXPECT_EQ(recorder().delay_count(), 11u);
  EXPECT_EQ(recorder().delay_total_ms(), 385u);
  EXPECT_EQ(DescribeStage(Stage()), DescribeStage(before));
  EXPECT_EQ(GetColor(), 13);
  EXPECT_EQ(BoxOf(4), (Box{340, 391, 362, 435}));
  EXPECT_EQ(Pixel(352, 394), 13);  // top of the head
  EXPECT_EQ(Pixel(353, 420), 13);  // the last limb's end at ManY + 32
  EXPECT_EQ(Pixel(353, 421), 4);
  WriteDebugPng("splat");
}

}  // namespace
}  // namespace tarvel::testing
