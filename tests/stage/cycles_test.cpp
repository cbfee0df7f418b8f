// Walk and climb cycles: the leg-phase rule, the frame table of a cycle for every routine, what
// each call leaves, and that a walk over plain ground leaves the ground as it was.
#include "stage/stage.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

class CyclesTest : public SceneTest {};

TEST_F(CyclesTest, LegPhaseRuleStepsDownAboveTwoAndUpOtherwise) {
  const int cases[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 2}, {10, 9}, {18, 17}, {255, 254}};
  for (const auto& c : cases) {
    Stage().LegA = static_cast<std::uint8_t>(c[0]);
    StepLegPhase();
    EXPECT_EQ(Stage().LegA, c[1]) << c[0];
  }
}

// Offset, LegA, LegB of each frame of a cycle entered with LegA = 10.
constexpr int kCycle[15][3] = {
    {1, 9, 10},  {2, 8, 11},  {3, 7, 12},  {4, 6, 13},  {5, 5, 14},
    {6, 4, 15},  {7, 3, 16},  {8, 2, 17},  {9, 3, 18},  {10, 5, 17},
    {11, 6, 16}, {12, 7, 15}, {13, 8, 14}, {14, 9, 13}, {15, 10, 12},
};

// LegA in the first half of a cycle entered with LegA = 0: the rule climbs to 3, then alternates.
constexpr int kFirstHalfFromZero[9] = {1, 2, 3, 2, 3, 2, 3, 2, 3};

struct Routine {
  const char* name;
  void (*walk)();
  int dx, dy;  // direction of the move
  int erase;
  bool leg_rule_first_half;
};

constexpr Routine kRoutines[] = {
    {"WalkRightOnGrass", WalkRightOnGrass, 1, 0, 2, true},
    {"WalkLeftOnGrass", WalkLeftOnGrass, -1, 0, 2, false},
    {"WalkRightInSky", WalkRightInSky, 1, 0, 9, true},
    {"WalkLeftInSky", WalkLeftInSky, -1, 0, 9, true},
    {"ClimbUpOnGrass", ClimbUpOnGrass, 0, -1, 2, true},
};

TEST_F(CyclesTest, EveryRoutineDrawsTheCycleTable) {
  FrameSampler& sampler = Sample();
  for (const Routine& r : kRoutines) {
    sampler.samples.clear();
    ResetStage();
    Stage().ManX = 100;
    Stage().ManY = 200;
    Stage().LegA = 10;
    Stage().LegB = 3;
    r.walk();
    ASSERT_EQ(sampler.samples.size(), 15u) << r.name;
    for (int f = 0; f < 15; ++f) {
      const FrameSample& s = sampler.samples[static_cast<std::size_t>(f)];
      const int offset = kCycle[f][0];
      const int legA = (f < 9 && !r.leg_rule_first_half) ? 10 : kCycle[f][1];
      EXPECT_EQ(s.ManX, 100 + r.dx * offset) << r.name << " frame " << f + 1;
      EXPECT_EQ(s.ManY, 200 + r.dy * offset) << r.name << " frame " << f + 1;
      EXPECT_EQ(s.LegA, legA) << r.name << " frame " << f + 1;
      EXPECT_EQ(s.LegB, kCycle[f][2]) << r.name << " frame " << f + 1;
      EXPECT_EQ(s.ms, 20u) << r.name;
    }
    StageState want;
    want.ManX = static_cast<std::int16_t>(100 + 15 * r.dx);
    want.ManY = static_cast<std::int16_t>(200 + 15 * r.dy);
    want.LegA = 10;
    want.LegB = 12;
    EXPECT_EQ(DescribeStage(Stage()), DescribeStage(want)) << r.name;
    EXPECT_EQ(GetColor(), r.erase) << r.name;
  }
}

// The show's first cycle starts from the zeroed record: LegA rises from 0 and then alternates.
TEST_F(CyclesTest, FirstCycleOfTheShowStartsFromZeroLegs) {
  FrameSampler& sampler = Sample();
  Stage().ManX = -30;
  Stage().ManY = 390;
  WalkRightOnGrass();
  ASSERT_EQ(sampler.samples.size(), 15u);
  for (int f = 0; f < 15; ++f) {
    const FrameSample& s = sampler.samples[static_cast<std::size_t>(f)];
    EXPECT_EQ(s.LegA, f < 9 ? kFirstHalfFromZero[f] : kCycle[f][1]) << "frame " << f + 1;
    EXPECT_EQ(s.LegB, kCycle[f][2]) << "frame " << f + 1;
    EXPECT_EQ(s.ManX, -30 + kCycle[f][0]) << "frame " << f + 1;
  }
  EXPECT_EQ(Stage().LegA, 10);
  EXPECT_EQ(Stage().LegB, 12);

  // Chained calls need no set-up: n calls move 15n pixels in 300n ms.
  recorder().Clear();
  WalkRightOnGrass();
  WalkRightOnGrass();
  EXPECT_EQ(Stage().ManX, -30 + 3 * 15);
  EXPECT_EQ(recorder().delay_count(), 30u);
  EXPECT_EQ(recorder().delay_total_ms(), 600u);
}

// The cart push and the ramp climb run the same cycle with frames of their own, the leg-phase
// rule included in the first half: LegA and LegB of every frame, entered with LegA = 10 as in the
// show and with LegA = 0. Only the climb's first flight starts from the entry value; each flight
// leaves LegA = 10 for the next.
TEST_F(CyclesTest, CartPushAndRampClimbApplyTheLegRuleInTheirFirstHalf) {
  struct PropCycle {
    const char* name;
    void (*set_up)();
    void (*run)();
    std::size_t cycles;
  };
  const PropCycle routines[] = {
      {"PushCartRight",
       [] {
         Stage().PropX = 150;
         Stage().PropY = 370;
         Stage().ManX = 50;
         Stage().ManY = 390;
       },
       PushCartRight, 1},
      {"ClimbRamp",
       [] {
         Stage().PropX = 230;
         Stage().PropY = 370;
         Stage().Size = 30;
         DrawTowerFilled();
         CaptureImage(210, 335, 310, 436);
         Stage().ManX = 210;
         Stage().ManY = 390;
         Stage().Step = 1;
       },
       ClimbRamp, 3},
  };
  FrameSampler& sampler = Sample();
  for (const PropCycle& r : routines) {
    for (int entry_a : {10, 0}) {
      ClearDevice();
      ResetStage();
      r.set_up();
      Stage().LegA = static_cast<std::uint8_t>(entry_a);
      Stage().LegB = 3;
      sampler.samples.clear();
      r.run();
      ASSERT_EQ(sampler.samples.size(), 15 * r.cycles) << r.name;
      for (std::size_t f = 0; f < sampler.samples.size(); ++f) {
        const std::size_t k = f % 15;
        const bool from_zero = entry_a == 0 && f < 9;
        const FrameSample& s = sampler.samples[f];
        EXPECT_EQ(s.LegA, from_zero ? kFirstHalfFromZero[k] : kCycle[k][1])
            << r.name << " from LegA " << entry_a << ", frame " << f + 1;
        EXPECT_EQ(s.LegB, kCycle[k][2])
            << r.name << " from LegA " << entry_a << ", frame " << f + 1;
      }
      EXPECT_EQ(Stage().LegA, 10) << r.name;
      EXPECT_EQ(Stage().LegB, 12) << r.name;
    }
  }
}

// Draw-then-erase: over ground of the routine's own colour every erase covers its drawing.
TEST_F(CyclesTest, WalksOverTheirOwnGroundLeaveItAsItWas) {
  Stage().Aux = 100;
  DrawBackdrop();
  const auto before = CopyFrame();
  struct Place {
    void (*walk)();
    int x, y;
  };
  const Place places[] = {
      {WalkRightOnGrass, -30, 390}, {WalkLeftOnGrass, 300, 390}, {ClimbUpOnGrass, 200, 430},
      {WalkRightInSky, 150, 300},   {WalkLeftInSky, 300, 200},
  };
  for (const Place& p : places) {
    Stage().ManX = static_cast<std::int16_t>(p.x);
    Stage().ManY = static_cast<std::int16_t>(p.y);
    for (int i = 0; i < 3; ++i) p.walk();
    EXPECT_TRUE(DiffFrames(before, CopyFrame(), /*as_shown=*/true).empty()) << p.x << "," << p.y;
  }

  // The erase colour is not read from the screen: a grass walk in the sky leaves a green trail.
  Stage().ManX = 150;
  Stage().ManY = 300;
  WalkRightOnGrass();
  const auto diffs = DiffFrames(before, CopyFrame(), /*as_shown=*/true);
  ASSERT_FALSE(diffs.empty());
  for (const PixelDiff& d : diffs) EXPECT_EQ(d.after, 2);
}

}  // namespace
}  // namespace tarvel::testing
