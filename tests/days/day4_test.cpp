// Day 4: the bounces into the sun, the grey fall with its specks, the smear and the smoke; the
// day's own routines DrawSparks and RiseSmoke and their fixed order of Random draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "stage/stage.h"
#include "stage_state/stage_state.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

// The never-seeded generator after n draws from a fresh run.
std::uint32_t SeedAfter(int draws) {
  std::uint32_t seed = 0;
  for (int i = 0; i < draws; ++i) seed = seed * 134775813u + 1u;
  return seed;
}

// Delays as runs of equal values: {ms, how many in a row}.
std::vector<std::pair<std::uint64_t, int>> DelayRuns(const std::vector<DelayRecord>& delays,
                                                     std::size_t from) {
  std::vector<std::pair<std::uint64_t, int>> runs;
  for (std::size_t i = from; i < delays.size(); ++i) {
    if (!runs.empty() && runs.back().first == delays[i].ms) {
      ++runs.back().second;
    } else {
      runs.push_back({delays[i].ms, 1});
    }
  }
  return runs;
}

// Show times of the day's phases, from its start.
constexpr std::uint64_t kEntryEnd = 75 + 9250;
constexpr std::uint64_t kBouncesEnd = kEntryEnd + 6380;
constexpr std::uint64_t kRiseEnd = kBouncesEnd + 273 * 3;
constexpr std::uint64_t kSunFallEnd = kRiseEnd + 99 * 2;
constexpr std::uint64_t kFallEnd = kSunFallEnd + 199 * 4;
constexpr std::uint64_t kLandingEnd = kFallEnd + 9 * 4;
constexpr std::uint64_t kSmoke1End = kLandingEnd + 357 * 15;
constexpr std::uint64_t kDayEnd = kSmoke1End + 320 * 15;

// Draws of one day: eight per DrawSparks (99 + 199 + 9 calls), one per smoke frame (357 + 320).
constexpr int kDayDraws = (99 + 199 + 9) * 8 + 357 + 320;

class Day4Test : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDay3");
  }
};

TEST_F(Day4Test, LeavesTheSmokeAtItsLastPlaceAndTheGeneratorAfterItsDraws) {
  static unsigned char earlier_capture[4];
  Stage().SavedImage = earlier_capture;
  ASSERT_EQ(run().random_seed(), 0u);  // day 4 is the show's first user of Random
  PlayDay4();
  const StageState& s = Stage();
  EXPECT_EQ(DescribeStage(s), StageLeftBy("PlayDay4"));
  EXPECT_EQ(GetColor(), 9);

  // Exactly the day's draws, in a fixed count; Size holds the last one, a Random(40).
  EXPECT_EQ(run().random_seed(), SeedAfter(kDayDraws));
  EXPECT_EQ(s.Size, (std::uint64_t{run().random_seed()} * 40) >> 32);

  // The only capture of the day is EnterTower's tower rectangle.
  EXPECT_NE(s.SavedImage, earlier_capture);
  EXPECT_EQ(run().heap_used(), ImageSize(210, 335, 310, 436));

  EXPECT_EQ(recorder().delay_total_ms(), kDayEnd);
  EXPECT_EQ(recorder().delay_count(),
            15u + 392 + 2 * (23 + 73 + 123 + 173 + 223) + 273 + 99 + 199 + 9 + 357 + 320);
}

TEST_F(Day4Test, PacesTheBouncesRiseFallAndSmoke) {
  FrameSampler& sampler = Sample();
  PlayDay4();
  // After the backdrop's 15 and the entry's 392 delays: bounce frames of 9 - Step ms (both legs
  // of a bounce alike), the rise at 3 ms, the falls, the smoke.
  const std::vector<std::pair<std::uint64_t, int>> expected = {
      {8, 46}, {7, 146}, {6, 246}, {5, 346}, {4, 446}, {3, 273}, {2, 99}, {4, 199 + 9}, {15, 677}};
  EXPECT_EQ(DelayRuns(recorder().delays, 15 + 392), expected);

  // Heights: each bounce tops out one pixel below 360 - 50 * Step on the way up and turns at
  // that row; the last rise's highest frame is at 61; the falls run 60..158, 159..357, 358..366.
  const auto& f = sampler.samples;
  ASSERT_EQ(f.size(), recorder().delay_count());
  std::size_t i = 15 + 392;
  for (int step = 1; step <= 5; ++step) {
    const int top = 360 - 50 * step;
    const int frames = 333 - top;
    EXPECT_EQ(f[i].ManY, 333) << step;
    EXPECT_EQ(f[i + static_cast<std::size_t>(frames) - 1].ManY, top + 1) << step;
    EXPECT_EQ(f[i + static_cast<std::size_t>(frames)].ManY, top) << step;
    EXPECT_EQ(f[i + 2 * static_cast<std::size_t>(frames) - 1].ManY, 332) << step;
    for (std::size_t k = i; k < i + 2 * static_cast<std::size_t>(frames); ++k) {
      EXPECT_EQ(f[k].ManX, 360);
      EXPECT_EQ(f[k].Step, step);
    }
    i += 2 * static_cast<std::size_t>(frames);
  }
  EXPECT_EQ(f[i].ManY, 333);
  EXPECT_EQ(f[i].Step, 6);
  EXPECT_EQ(f[i + 272].ManY, 61);
  i += 273;
  for (auto [first, count, top_y] :
       {std::tuple{i, 99, 60}, {i + 99, 199, 159}, {i + 298, 9, 358}}) {
    EXPECT_EQ(f[first].ManY, top_y);
    EXPECT_EQ(f[first].Step, 1);
    EXPECT_EQ(f[first + static_cast<std::size_t>(count) - 1].ManY, top_y + count - 1);
    EXPECT_EQ(f[first + static_cast<std::size_t>(count) - 1].Step, count);
  }
  // The smoke: first frames one pixel above where each call starts, last ones at 10.
  i += 307;
  EXPECT_EQ(f[i].ManY, 366);
  EXPECT_EQ(f[i + 356].ManY, 10);
  EXPECT_EQ(f[i + 357].ManY, 329);
  EXPECT_EQ(f[i + 357 + 319].ManY, 10);
}

TEST_F(Day4Test, LastFrameShowsTheRingedPoolTheWholeSunTheSmearAndTheTrail) {
  PlayDay4();
  WriteDebugPng("day4_last");

  // The pool's rims along its middle row: the backdrop's at 370 and 630, the ring's at 374 and
  // 624, the inner pool's at 378 and 614; white interleaving only between the two inner rims.
  for (int x : {370, 374, 378, 614, 624, 630}) EXPECT_EQ(Pixel(x, 428), 10) << x;
  EXPECT_GT(CountColour(615, 426, 623, 430, 15), 0);
  EXPECT_GT(CountColour(375, 426, 377, 430, 15), 0);
  EXPECT_EQ(CountColour(379, 426, 613, 430, 15), 0);
  EXPECT_EQ(CountColour(625, 426, 629, 430, 15), 0);

  // The sun's right half, out of the smoke's reach (x up to 375): whole, no grey figure and no
  // sky-blue strokes left, a light magenta rim.
  EXPECT_EQ(Pixel(400, 60), 13);
  int yellow = 0;
  int other = 0;  // anything but the sun's yellow and its pattern's background holes
  for (int y = 21; y <= 99; ++y)
    for (int x = 377; x <= 399; ++x)
      if ((x - 360) * (x - 360) + (y - 60) * (y - 60) < 39 * 39) {
        const int p = Pixel(x, y);
        yellow += p == 14 ? 1 : 0;
        other += p != 14 && p != 0 ? 1 : 0;
      }
  EXPECT_GT(yellow, 0);
  EXPECT_EQ(other, 0);

  // The smear's legs go through the plank down to row 411, below the smoke's lowest row 394.
  EXPECT_EQ(Pixel(365, 411), 8);
  EXPECT_EQ(Pixel(375, 411), 8);
  EXPECT_EQ(Pixel(365, 412), 2);
  EXPECT_EQ(Pixel(375, 412), 2);
  EXPECT_EQ(Pixel(370, 391), 8);  // the hip of the lowest figure

  // The fall's specks right of the figure: a band at row 128 (ManY - 30 - Step) and the trail
  // along the fall, never erased.
  EXPECT_GT(CountColour(377, 126, 395, 130, 8), 0);
  EXPECT_GT(CountColour(377, 160, 395, 356, 8), 40);
  // No light magenta figure left anywhere but the sun's rim.
  EXPECT_EQ(CountColour(0, 101, 639, 479, 13), 0);
}

TEST_F(Day4Test, MomentsOfTheLeapTheFallAndTheSmoke) {
  FrameSampler& shots = Sample();
  const std::pair<std::uint64_t, const char*> moments[] = {
      {kEntryEnd + 368 + 1022 + 1476 + 1730 + 223 * 4, "day4_bounce5_top"},
      {kRiseEnd - 2, "day4_in_sun"},
      {kRiseEnd + 2 * 20 + 1, "day4_grey_in_sun"},
      {kSunFallEnd + 4 * 100 + 1, "day4_falling"},
      {kFallEnd - 2, "day4_before_landing"},
      {kLandingEnd - 2, "day4_landed"},
      {kLandingEnd + 15 * 200, "day4_smoke1"},
      {kSmoke1End + 15 * 200, "day4_smoke2"}};
  for (auto [at, name] : moments) shots.ShootAt(at, name);
  PlayDay4();
  for (auto [at, name] : moments) ASSERT_TRUE(shots.taken(name)) << name;

  // Top of the fifth bounce: ManY 110, head top at row 116.
  EXPECT_EQ(shots.pixel("day4_bounce5_top", 370, 116), 13);
  EXPECT_EQ(shots.count("day4_bounce5_top", 0, 0, 639, 115, 13), 0);
  // Highest frame of the leap, ManY 61: the head (top row 67) in the sun's disc.
  EXPECT_EQ(shots.pixel("day4_in_sun", 370, 67), 13);
  EXPECT_EQ(shots.pixel("day4_in_sun", 370, 80), 13);  // body
  // Frame 21 of the fall past the sun, ManY 80: the figure in grey over the sun, before the
  // repaint; the leap's sky-blue strokes in the disc above it are gone.
  EXPECT_EQ(shots.pixel("day4_grey_in_sun", 370, 86), 7);
  EXPECT_EQ(shots.pixel("day4_grey_in_sun", 370, 100), 7);
  EXPECT_EQ(shots.count("day4_grey_in_sun", 340, 40, 380, 80, 9), 0);
  // Light magenta only in the repainted sun's rim.
  EXPECT_EQ(shots.count("day4_grey_in_sun", 0, 101, 639, 479, 13), 0);
  EXPECT_EQ(shots.count("day4_grey_in_sun", 0, 0, 318, 100, 13), 0);
  EXPECT_GT(shots.count("day4_grey_in_sun", 319, 19, 401, 101, 13), 0);
  // Falling grey at ManY 259, no magenta figure anywhere.
  EXPECT_EQ(shots.pixel("day4_falling", 370, 265), 7);
  EXPECT_EQ(shots.count("day4_falling", 0, 101, 639, 479, 13), 0);
  // Last fall frame, ManY 357: the legs cross the plank, and the earlier frames' erases have
  // left sky-blue strokes on the plank and the grass.
  EXPECT_EQ(shots.pixel("day4_before_landing", 375, 402), 7);
  EXPECT_GT(shots.count("day4_before_landing", 360, 380, 380, 385, 9), 0);
  EXPECT_GT(shots.count("day4_before_landing", 360, 386, 380, 401, 9), 0);
  // The smear of nine dark grey figures, ManY 358..366: the first head's left side above the
  // plank, the last legs' feet in the grass.
  EXPECT_EQ(shots.pixel("day4_landed", 366, 368), 8);
  EXPECT_EQ(shots.pixel("day4_landed", 375, 411), 8);
  EXPECT_EQ(shots.pixel("day4_landed", 365, 411), 8);
  EXPECT_EQ(shots.pixel("day4_landed", 375, 402), 8);  // over the last grey frame's foot
  // Smoke rising: grey rings between x 252 and 375 at the smoke's height.
  EXPECT_GT(shots.count("day4_smoke1", 252, 140, 375, 200, 7), 0);
  EXPECT_EQ(shots.count("day4_smoke1", 376, 140, 639, 200, 7), 0);
  EXPECT_GT(shots.count("day4_smoke2", 252, 100, 375, 160, 7), 0);
}

using Day4RoutinesTest = SceneTest;

TEST_F(Day4RoutinesTest, DrawSparksDrawsEightDrawsWorthOfSpecksAndErasesNothing) {
  // On a blank screen from the fresh seed: the first eight draws are 0, 0, 1, 7, 0, 1, 0, 0,
  // the next eight 18, 12, 0, 16, 0, 1, 0, 0.
  StageState& s = Stage();
  s.ManX = 100;
  s.ManY = 200;
  s.Step = 5;
  const StageState before = s;
  SetColor(3);
  DrawSparks();
  EXPECT_EQ(run().random_seed(), SeedAfter(8));
  EXPECT_EQ(GetColor(), 8);
  EXPECT_EQ(DescribeStage(s), DescribeStage(before));

  // 1: ring of radius 1 at (129, 200); 2: radius 1 at (100, 165); 3: radius 2 at (114, 180).
  for (auto [x, y] : {std::pair{129, 199},
                      {129, 201},
                      {128, 200},
                      {130, 200},
                      {100, 164},
                      {100, 166},
                      {99, 165},
                      {101, 165},
                      {114, 178},
                      {114, 182},
                      {112, 180},
                      {116, 180}})
    EXPECT_EQ(Pixel(x, y), 8) << x << "," << y;
  EXPECT_EQ(Pixel(129, 200), 0);
  EXPECT_EQ(Pixel(100, 165), 0);
  EXPECT_EQ(Pixel(114, 180), 0);
  // 4..6: the single pixels.
  EXPECT_EQ(Pixel(105, 200), 8);
  EXPECT_EQ(Pixel(114, 195), 7);
  EXPECT_EQ(Pixel(110, 200), 7);

  s.ManX = 300;
  DrawSparks();
  EXPECT_EQ(run().random_seed(), SeedAfter(16));
  // A ring at (311, 200); the second circle has radius 0, one pixel at (312, 165); the third
  // ring at (305, 180); the pixels at (305, 200), (314, 195), (310, 200).
  EXPECT_EQ(Pixel(311, 199), 8);
  EXPECT_EQ(Pixel(311, 200), 0);
  EXPECT_EQ(Pixel(312, 165), 8);
  EXPECT_EQ(Pixel(305, 178), 8);
  EXPECT_EQ(Pixel(305, 200), 8);
  EXPECT_EQ(Pixel(314, 195), 7);
  EXPECT_EQ(Pixel(310, 200), 7);

  // Nothing else on the screen, and the first call's specks are still there: 4 + 4 + 12 + 3
  // pixels, then 4 + 1 + 12 + 3 less the ring pixel that the last light grey pixel lands on.
  EXPECT_EQ(CountColour(0, 0, 639, 479, 8) + CountColour(0, 0, 639, 479, 7), 42);
  EXPECT_EQ(recorder().delay_count(), 0u);
}

TEST_F(Day4RoutinesTest, RiseSmokeDrawsOneFramePerDrawAndWrapsItsDrift) {
  StageState& s = Stage();
  s.Aux = 360;
  DrawBackdrop();
  recorder().Clear();
  FrameSampler& sampler = Sample();
  s.ManX = 360;
  s.ManY = 367;
  const std::uint32_t seed = run().random_seed();

  RiseSmoke();
  EXPECT_EQ(s.ManX, 327);
  EXPECT_EQ(s.ManY, 330);
  ASSERT_EQ(recorder().delay_count(), 357u);
  EXPECT_EQ(recorder().delay_total_ms(), 357u * 15);
  EXPECT_EQ(GetColor(), 9);
  // The drift: 360 down to 295 (still drawn), then back to 330.
  const auto& f = sampler.samples;
  EXPECT_EQ(f[0].ManX, 360);
  EXPECT_EQ(f[0].ManY, 366);
  EXPECT_EQ(f[65].ManX, 295);
  EXPECT_EQ(f[66].ManX, 330);
  EXPECT_EQ(f[101].ManX, 295);
  EXPECT_EQ(f[102].ManX, 330);
  EXPECT_EQ(f[356].ManY, 10);
  // One draw per frame; Size is the last one.
  std::uint32_t expected_seed = seed;
  for (int i = 0; i < 357; ++i) expected_seed = expected_seed * 134775813u + 1u;
  EXPECT_EQ(run().random_seed(), expected_seed);
  EXPECT_EQ(s.Size, (std::uint64_t{expected_seed} * 40) >> 32);
  // The last frame's grey circle 3, at (ManX - 2 + Size, 30) with ManX 328, keeps its top.
  EXPECT_EQ(Pixel(326 + s.Size, 28), 7);

  recorder().Clear();
  RiseSmoke();
  EXPECT_EQ(s.ManX, 295);
  EXPECT_EQ(s.ManY, 330);
  EXPECT_EQ(recorder().delay_count(), 320u);
  EXPECT_EQ(f[357].ManY, 329);
  EXPECT_EQ(f[357].ManX, 327);
  WriteDebugPng("day4_smoke_routine");
}

}  // namespace
}  // namespace tarvel::testing
