// Day 2: the walk under the tower, the tow, the falling plank piece; and the day's own routines.
#include <gtest/gtest.h>

#include <string>

#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "stage/stage.h"
#include "stage_state/stage_state.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

// The day's frames in order, with their waits.
constexpr Phase kPhaseTable[] = {
    {"backdrop", 15, 5},  {"walk_in", 330, 20},  {"pause1", 1, 50},     {"climb", 45, 20},
    {"pause2", 1, 50},    {"walk_left", 15, 20}, {"left_steps", 3, 20}, {"tow1", 15, 90},
    {"tow_wait1", 1, 30}, {"tow2", 15, 90},      {"tow_wait2", 1, 30},  {"tow3", 15, 90},
    {"tow_wait3", 1, 30}, {"pause3", 1, 100},    {"walk_on", 15, 20},   {"drop", 50, 3},
    {"splat", 11, 35},
};
const Phases kPhases(kPhaseTable);

class Day2Test : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDay1");
  }
};

TEST_F(Day2Test, LeavesTheFigureSplattedUnderTheTowedTower) {
  static unsigned char earlier_capture[4];
  Stage().SavedImage = earlier_capture;
  PlayDay2();
  const StageState& s = Stage();
  EXPECT_EQ(DescribeStage(s), StageLeftBy("PlayDay2"));
  EXPECT_EQ(s.SavedImage, earlier_capture);
  EXPECT_EQ(GetColor(), 13);

  // 75 + walk 6600 + 50 + climb 900 + 50 + 300 + 3 x 20 + tow 3 x (1350 + 30) + 100 + 300
  // + plank 50 x 3 + splat 385.
  EXPECT_EQ(recorder().delay_total_ms(), 13110u);
  EXPECT_EQ(recorder().delay_count(),
            15u + 330 + 1 + 45 + 1 + 15 + 3 + 3 * 15 + 3 + 1 + 15 + 50 + 11);
}

TEST_F(Day2Test, LastFrameShowsTheNotchedPlankAndTheSplat) {
  PlayDay2();
  WriteDebugPng("day2_last");

  // Over x 330..370 only the plank's top two rows remain; x 371..390 is whole.
  EXPECT_EQ(CountColour(331, 380, 370, 381, 6), 40 * 2);
  EXPECT_EQ(CountColour(331, 382, 370, 385, 2), 40 * 4);
  EXPECT_EQ(CountColour(371, 380, 390, 385, 6), 20 * 6);
  // No piece is left lying below the plank.
  EXPECT_EQ(CountColour(331, 386, 370, 479, 6), 0);

  // The tower redrawn at PropX 230, ramp filled, no light green triangle left by the tow.
  EXPECT_EQ(Pixel(255, 400), 6);
  EXPECT_EQ(Pixel(300, 400), 6);
  EXPECT_EQ(CountColour(150, 381, 360, 470, 10), 0);

  // The splat around (351, 413), the head on top.
  for (auto [x, y] : {std::pair{351, 430}, {345, 413}, {356, 430}, {351, 393}, {360, 413}})
    EXPECT_EQ(Pixel(x, y), 4) << x << "," << y;
  EXPECT_EQ(Pixel(352, 394), 13);

  // No other trace of the figure: every walk, climb and tow frame was erased.
  int outside = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (!(x >= 338 && x <= 364 && y >= 389 && y <= 437)) outside += Pixel(x, y) == 13 ? 1 : 0;
  EXPECT_EQ(outside, 0);
}

TEST_F(Day2Test, MomentsOfTheWalkUnderTheTowerTheTowAndTheFall) {
  FrameSampler& shots = Sample();
  const std::pair<std::uint64_t, const char*> moments[] = {
      {4675, "day2_under_tower"},  {7650, "day2_under_plank"}, {8010, "day2_step_back"},
      {9400, "day2_between_tows"}, {10000, "day2_tow"},        {12200, "day2_tower_again"},
      {12650, "day2_plank_falls"}};
  for (auto [at, name] : moments) shots.ShootAt(at, name);
  PlayDay2();
  for (auto [at, name] : moments) ASSERT_TRUE(shots.taken(name)) << name;

  // Under the tower: the head (from row 438) passes below the wheels (down to row 437).
  EXPECT_GT(shots.count("day2_under_tower", 185, 438, 300, 477, 13), 0);
  EXPECT_EQ(shots.count("day2_under_tower", 0, 0, 639, 437, 13), 0);
  EXPECT_EQ(shots.pixel("day2_under_tower", 225, 437), 6);  // left wheel's bottom
  EXPECT_EQ(shots.pixel("day2_under_tower", 275, 437), 6);
  // Standing under the plank at ManY 388: head from row 394, plank bottom row 385.
  EXPECT_EQ(shots.pixel("day2_under_plank", 310, 394), 13);
  EXPECT_EQ(shots.count("day2_under_plank", 0, 0, 639, 393, 13), 0);
  // Stepping back towards the cart, facing left.
  EXPECT_GT(shots.count("day2_step_back", 286, 394, 310, 433, 13), 0);
  // Between two tows no tower shows, only the light green ramp left at PropX - 1 = 199.
  EXPECT_EQ(shots.count("day2_between_tows", 150, 380, 420, 440, 6), 0);
  EXPECT_GT(shots.count("day2_between_tows", 199, 381, 229, 429, 10), 300);
  // Towing: tower and figure together.
  EXPECT_GT(shots.count("day2_tow", 200, 380, 420, 437, 6), 70 * 50);
  EXPECT_GT(shots.count("day2_tow", 200, 394, 420, 433, 13), 0);
  // Redrawn at its new place, the light green triangle covered.
  EXPECT_EQ(shots.pixel("day2_tower_again", 255, 400), 6);
  EXPECT_EQ(shots.count("day2_tower_again", 150, 381, 360, 470, 10), 0);
  // The piece at PropY 396 (rows 408..411), the notch already open.
  EXPECT_EQ(shots.count("day2_plank_falls", 330, 408, 346, 411, 6), 17 * 4);
  EXPECT_EQ(shots.count("day2_plank_falls", 331, 382, 370, 385, 2), 40 * 4);
  EXPECT_EQ(shots.count("day2_plank_falls", 331, 380, 370, 381, 6), 40 * 2);
}

// After the left walk (ManX 285) three single frames facing left carry the figure 3 px further:
// the first applies the leg-phase rule to LegA (10 to 9), the second takes one off LegB (12 to
// 11), the third keeps the legs; the tow then starts from LegB 11. Each frame is drawn facing
// left with its own legs and erased in grass green before the next.
TEST_F(Day2Test, ThreeSingleLeftFramesStepTheLegsOneAtATime) {
  struct Want {
    int man_x, leg_a, leg_b;
    std::uint64_t ms;
  };
  // The walk's last frame, the three single frames, the tow's first frame.
  const Want want[] = {
      {285, 10, 12, 20}, {284, 9, 12, 20}, {283, 9, 11, 20}, {282, 9, 11, 20}, {283, 5, 10, 90},
  };
  const std::size_t first = kPhases.Start("left_steps") - 1;
  FrameSampler& sampler = Sample();
  for (std::size_t i = 0; i < std::size(want); ++i)
    sampler.ShootFrame(first + i, "day2_left_" + std::to_string(i));

  PlayDay2();

  ASSERT_EQ(recorder().delay_ms(), kPhases.Waits("backdrop", "end"));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const FrameSample& s = sampler.samples[first + i];
    const Want& w = want[i];
    EXPECT_EQ(s.ManX, w.man_x) << "frame " << i;
    EXPECT_EQ(s.ManY, 388) << "frame " << i;
    EXPECT_EQ(s.LegA, w.leg_a) << "frame " << i;
    EXPECT_EQ(s.LegB, w.leg_b) << "frame " << i;
    EXPECT_EQ(s.ms, w.ms) << "frame " << i;
  }
  for (std::size_t i = 1; i <= 3; ++i) {
    const std::string name = "day2_left_" + std::to_string(i);
    const Want& w = want[i];
    // Both feet on row 433 where the legs say, the left-facing arm's end at (ManX + 6, ManY + 22),
    // no right-facing arm's end at (ManX + 14, ManY + 26).
    EXPECT_EQ(sampler.pixel(name, w.man_x + w.leg_a, 433), 13) << name;
    EXPECT_EQ(sampler.pixel(name, w.man_x + w.leg_b, 433), 13) << name;
    EXPECT_EQ(sampler.pixel(name, w.man_x + 6, 410), 13) << name;
    EXPECT_EQ(sampler.pixel(name, w.man_x + 14, 414), 2) << name;
    // Nothing of the figure in other places: it lies within x ManX+5..ManX+18, y 394..433.
    EXPECT_EQ(sampler.count(name, 0, 0, 639, 479, 13),
              sampler.count(name, w.man_x + 5, 394, w.man_x + 18, 433, 13))
        << name;
    // The next frame shows grass green wherever this frame's figure was and its own is not.
    const Frame& now = sampler.shot(name);
    const Frame& next = sampler.shot("day2_left_" + std::to_string(i + 1));
    int left_behind = 0;
    for (int y = 394; y <= 433; ++y)
      for (int x = w.man_x + 5; x <= w.man_x + 18; ++x)
        if (PixelOf(now, x, y) == 13 && PixelOf(next, x, y) != 13 && PixelOf(next, x, y) != 2)
          ++left_behind;
    EXPECT_EQ(left_behind, 0) << name;
  }
}

class Day2RoutinesTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Stage().Aux = 150;
    DrawBackdrop();
    recorder().Clear();
  }
};

TEST_F(Day2RoutinesTest, FlashManShowsTheStandingFigureThenErasesItInGrass) {
  StageState& s = Stage();
  s.ManX = 100;
  s.ManY = 400;
  s.PropX = 7;
  s.PropY = 8;
  s.LegA = 3;
  s.LegB = 18;
  s.Step = 5;
  s.Size = 30;
  const StageState before = s;
  FrameSampler& shots = Sample();
  shots.ShootAt(0, "flash");
  SetColor(5);

  FlashMan(50);

  ASSERT_EQ(recorder().delay_count(), 1u);
  EXPECT_EQ(recorder().delays[0].ms, 50u);
  EXPECT_EQ(GetColor(), 2);
  EXPECT_EQ(DescribeStage(s), DescribeStage(before));
  EXPECT_EQ(s.LastKey, before.LastKey);
  ASSERT_TRUE(shots.taken("flash"));
  EXPECT_EQ(shots.pixel("flash", 110, 406), 13);  // head top
  EXPECT_EQ(shots.pixel("flash", 110, 420), 13);  // body
  EXPECT_EQ(Pixel(110, 406), 2);
  EXPECT_EQ(Pixel(110, 420), 2);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 13), 0);
}

TEST_F(Day2RoutinesTest, DropPlankOpensTheNotchAndLeavesNoPieceOnTheGrass) {
  StageState& s = Stage();
  s.PropX = 230;
  s.PropY = 370;
  s.Size = 30;
  s.ManX = 342;
  s.ManY = 388;
  DrawTowerFilled();
  recorder().Clear();
  FrameSampler& shots = Sample();
  shots.ShootAt(0, "first");

  DropPlank();

  ASSERT_EQ(recorder().delay_count(), 50u);
  for (const DelayRecord& d : recorder().delays) EXPECT_EQ(d.ms, 3u);
  // The piece has fallen 50 rows; nothing else of the stage moved.
  EXPECT_EQ(DescribeStage(s),
            "ManX=342 ManY=388 PropX=230 PropY=420 LegA=0 LegB=0 Step=0 Size=30 Aux=150");
  EXPECT_EQ(GetColor(), 13);

  // First frame: the gap (rows 382..385) is open and the piece is one row down, rows 383..386.
  ASSERT_TRUE(shots.taken("first"));
  EXPECT_EQ(shots.pixel("first", 335, 381), 6);
  EXPECT_EQ(shots.pixel("first", 335, 382), 2);
  EXPECT_EQ(shots.pixel("first", 335, 383), 6);
  EXPECT_EQ(shots.pixel("first", 335, 386), 6);
  EXPECT_EQ(shots.pixel("first", 335, 387), 2);

  // Afterwards: the notch, no piece anywhere below it, the figure standing whole.
  EXPECT_EQ(CountColour(331, 382, 370, 479, 6), 0);
  EXPECT_EQ(CountColour(331, 380, 370, 381, 6), 80);
  EXPECT_EQ(Pixel(352, 394), 13);  // head top
  EXPECT_EQ(Pixel(352, 410), 13);  // body
  EXPECT_EQ(Pixel(357, 433), 13);  // right foot
}

}  // namespace
}  // namespace tarvel::testing
