// Day 1: the cart pushed into place, the tower built on it, the bounces and the fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "stage_state/stage_state.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

// The day's frames in order, with their waits.
constexpr Phase kPhaseTable[] = {
    {"backdrop", 15, 5},   {"walk_in", 135, 20}, {"push", 90, 40},  {"cart", 1, 5},
    {"build", 30, 30},     {"built", 1, 5},      {"climb", 45, 40}, {"on_cart", 1, 500},
    {"walk_out", 105, 20}, {"bounce", 936, 0},   {"fall", 77, 3},   {"splat", 11, 35},
};
const Phases kPhases(kPhaseTable);

class Day1Test : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDay0");
  }
};

TEST_F(Day1Test, LeavesTheFigureSplattedUnderThePlankEnd) {
  PlayDay1();
  const StageState& s = Stage();
  EXPECT_EQ(DescribeStage(s), StageLeftBy("PlayDay1"));
  EXPECT_EQ(GetColor(), 13);

  // The last capture is the fall column (349, 330)-(361, 450): putting it back restores it.
  ASSERT_NE(s.SavedImage, nullptr);
  PutImage(349, 330, s.SavedImage, NormalPut);
  EXPECT_TRUE(Pixel(355, 340) == 0 || Pixel(355, 340) == 9);  // sky (bounce erases are 9)
  EXPECT_EQ(Pixel(355, 440), 2);                              // grass where the splat was

  // Walk 2700, push 3600, 5, build 30 x 30, 5, climb 1800, stand 500, walk out 2100,
  // bounces 4098, fall 77 x 3, splat 11 x 35, after the backdrop's 75.
  EXPECT_EQ(recorder().delay_total_ms(), 16399u);
  EXPECT_EQ(recorder().delay_count(), 15u + 135 + 90 + 1 + 30 + 1 + 45 + 1 + 105 + 936 + 77 + 11);
  // The fall: 77 frames of 3 ms between the last bounce frame (3 ms too) and the splat.
  const auto& d = recorder().delays;
  ASSERT_GE(d.size(), 11u + 77);
  for (std::size_t i = d.size() - 11; i < d.size(); ++i) EXPECT_EQ(d[i].ms, 35u);
}

TEST_F(Day1Test, LastFrameShowsTheWedgeRampAndTheSplat) {
  PlayDay1();
  WriteDebugPng("day1_last");

  // The ramp: thirty diagonals from (215, 380) make a solid wedge down to the base x 185..215.
  for (auto [x, y] : {std::pair{212, 390}, {200, 420}, {190, 429}, {214, 381}, {205, 410}})
    EXPECT_EQ(Pixel(x, y), 6) << x << "," << y;
  EXPECT_EQ(Pixel(195, 400), 2);  // left of the slope
  EXPECT_EQ(Pixel(250, 400), 6);  // body
  EXPECT_EQ(Pixel(340, 382), 6);  // plank end, x 285..345
  EXPECT_EQ(Pixel(347, 382), 2);

  // The splat around (354, 435) with the magenta head on top.
  for (auto [x, y] : {std::pair{350, 450}, {360, 440}, {354, 455}, {345, 435}, {363, 435}})
    EXPECT_EQ(Pixel(x, y), 4) << x << "," << y;
  // Above the splat the fall column is plain grass again: each frame was wiped by the capture.
  EXPECT_EQ(CountColour(349, 380, 361, 410, 2), 13 * 31);
  EXPECT_EQ(Pixel(355, 416), 13);
  EXPECT_EQ(Pixel(351, 420), 13);

  // Every frame of the walk, push, climb, bounce and fall has gone; only the splat's figure and
  // the few foot pixels below the fall column remain.
  int outside = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (!(x >= 343 && x <= 366 && y >= 411 && y <= 458)) outside += Pixel(x, y) == 13 ? 1 : 0;
  EXPECT_EQ(outside, 0);
}

// The fall column (349, 330)-(361, 450) holds sky, the grass edge and grass. Each fall frame is
// wiped by putting the captured column back, so every frame shows the figure over the column
// exactly as it was before the fall, and so does the end: an erase in grass green would leave a
// green trail in the sky, one in sky blue a blue trail over the edge and the grass.
TEST_F(Day1Test, EveryFallFrameIsWipedByPuttingTheCapturedColumnBack) {
  FrameSampler& sampler = Sample();
  // At the first walking frame the column shows the backdrop alone.
  sampler.ShootFrame(kPhases.Start("walk_in"), "day1_scenery");
  auto shown = [](int p) { return p == 0 ? 9 : p; };  // index 0 shows the sky's light blue
  auto changed = [&](int y1, int y2, int skip_colour) {
    const Frame& scenery = sampler.shot("day1_scenery");
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = 349; x <= 361; ++x) {
        const int p = GetPixel(x, y);
        if (p != skip_colour && shown(p) != shown(PixelOf(scenery, x, y))) ++n;
      }
    return n;
  };
  std::vector<std::string> failures;
  int fall_frames = 0;
  sampler.on_frame = [&](std::size_t i) {
    if (!kPhases.In(i, "fall")) return;
    ++fall_frames;
    const StageState& s = Stage();
    const int moved = changed(330, 450, 13);
    if (Pixel(s.ManX + 10, s.ManY + 6) != 13 || moved != 0)
      failures.push_back("ManY " + std::to_string(s.ManY) + ": " + std::to_string(moved) +
                         " pixels besides the figure differ from the scenery");
  };

  PlayDay1();

  ASSERT_EQ(recorder().delay_ms(), kPhases.Waits("backdrop", "end"));
  EXPECT_EQ(fall_frames, 77);
  for (std::size_t f = 0; f < failures.size() && f < 10; ++f) ADD_FAILURE() << failures[f];
  EXPECT_TRUE(failures.empty()) << failures.size() << " fall frames with a trail";
  // After the last frame the column is whole again down to the splat's top row (413).
  EXPECT_EQ(changed(330, 412, -1), 0);
  EXPECT_GT(CountColour(349, 379, 361, 379, 10), 0);  // the dashes of the grass edge
}

TEST_F(Day1Test, MomentsOfTheBuildClimbBounceAndFall) {
  FrameSampler& shots = Sample();
  const std::pair<std::uint64_t, const char*> moments[] = {
      {1500, "day1_walk_in"}, {4500, "day1_push"},    {6830, "day1_build"},
      {8200, "day1_climb"},   {9300, "day1_on_cart"}, {10500, "day1_walk_out"},
      {15300, "day1_bounce"}, {15900, "day1_fall"}};
  for (auto [at, name] : moments) shots.ShootAt(at, name);
  PlayDay1();
  for (auto [at, name] : moments) ASSERT_TRUE(shots.taken(name)) << name;

  // Pushing: the cart has left its start (body x 125..195) and is on its way.
  EXPECT_GT(shots.count("day1_push", 130, 380, 300, 430, 6), 70 * 50 / 2);
  // Building, frame with Size 16: the wedge has grown from the cart's side but not yet to x 195.
  EXPECT_EQ(shots.pixel("day1_build", 212, 428), 6);
  EXPECT_EQ(shots.pixel("day1_build", 197, 429), 2);
  EXPECT_EQ(shots.pixel("day1_build", 190, 396), 13);  // the figure's head top at ManX 180
  // Climbing: the figure stays inside the tower rectangle (165, 335)-(265, 436).
  EXPECT_GT(shots.count("day1_climb", 165, 335, 265, 436, 13), 0);
  EXPECT_EQ(shots.count("day1_climb", 0, 0, 639, 479, 13),
            shots.count("day1_climb", 165, 335, 265, 436, 13));
  // On the top left corner of the cart, feet on row 378.
  EXPECT_EQ(shots.pixel("day1_on_cart", 220, 339), 13);
  EXPECT_EQ(shots.count("day1_on_cart", 0, 379, 639, 479, 13), 0);
  // Walking out and bouncing: wholly in the sky, the plank whole.
  EXPECT_GT(shots.count("day1_walk_out", 0, 0, 639, 378, 13), 0);
  EXPECT_EQ(shots.count("day1_walk_out", 0, 379, 639, 479, 13), 0);
  EXPECT_GT(shots.count("day1_bounce", 0, 0, 639, 378, 13), 0);
  EXPECT_EQ(shots.count("day1_bounce", 0, 379, 639, 479, 13), 0);
  EXPECT_EQ(shots.count("day1_bounce", 285, 380, 345, 385, 6), 61 * 6);
  // Falling at ManY 372: the column above the figure is clean again.
  EXPECT_GT(shots.count("day1_fall", 345, 378, 365, 417, 13), 0);
  EXPECT_EQ(shots.count("day1_fall", 0, 0, 639, 377, 13), 0);
}

}  // namespace
}  // namespace tarvel::testing
