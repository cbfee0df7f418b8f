// Day 5: the rod, the sun pushed away, the broken plank end; and the day's own routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/graphics_internal.h"
#include "stage/stage.h"
#include "stage_state/stage_state.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

// The day's phases in order, with their frames and waits.
constexpr Phase kPhaseTable[] = {
    {"backdrop", 15, 5}, {"enter", 392, -1}, {"pause", 1, 200},    {"walk_back", 60, 20},
    {"raise", 56, 50},   {"lift", 30, 40},   {"swing", 33, 20},    {"sun1", 12, 2},
    {"cycle1", 69, 16},  {"cycle2", 93, 12}, {"sun23", 20, 2},     {"pull_back", 53, 10},
    {"upright", 1, 30},  {"lower", 298, 10}, {"walk_out", 45, 20}, {"bounce", 936, 0},
    {"fall", 77, 3},     {"splat", 11, 35},
};
const Phases kPhases(kPhaseTable);

std::size_t Start(std::string_view name) {
  return kPhases.Start(name);
}
bool In(std::size_t i, std::string_view name) {
  return kPhases.In(i, name);
}

class Day5Test : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDay4");
  }
};

TEST_F(Day5Test, LeavesTheFigureSplattedOnTheSurroundTip) {
  PlayDay5();
  const StageState& s = Stage();
  EXPECT_EQ(DescribeStage(s), StageLeftBy("PlayDay5"));
  EXPECT_EQ(GetColor(), 13);
  const detail::GraphState& g = detail::State();
  EXPECT_EQ(g.fill_pattern, SolidFill);
  EXPECT_EQ(g.fill_colour, 4);
  EXPECT_EQ(g.line_style, SolidLn);
  EXPECT_EQ(g.thickness, NormWidth);

  // The last capture is the fall column (370, 330)-(391, 450).
  ASSERT_NE(s.SavedImage, nullptr);
  PutImage(370, 330, s.SavedImage, NormalPut);
  EXPECT_EQ(CountColour(370, 380, 391, 385, 2), 22 * 6);  // the broken-off plank end, grass
  EXPECT_EQ(CountColour(370, 330, 391, 450, 4), 0);       // taken before the splat

  // Backdrop 75, the tower routine 9250, and the day's own 17498.
  EXPECT_EQ(recorder().delay_total_ms(), 26823u);
  EXPECT_EQ(recorder().delay_count(), Start("splat") + 11);

  // Every frame after the tower routine, in order, with its wait.
  EXPECT_EQ(recorder().delay_ms(Start("pause")), kPhases.Waits("pause", "end"));
}

TEST_F(Day5Test, TheRodFollowsItsTipAndIsGoneAfterwards) {
  std::vector<std::string> failures;
  auto fail = [&](std::size_t i, const std::string& what) {
    if (failures.size() < 10) failures.push_back("frame " + std::to_string(i) + ": " + what);
  };
  auto column_cyan = [](int y1, int y2) { return CountColour(316, y1, 316, y2, 3); };
  std::size_t swing_frames = 0;
  Sample().on_frame = [&](std::size_t i) {
    const StageState& s = Stage();
    const int aux = s.Aux, size = s.Size;
    if (i >= Start("walk_back") && i < Start("walk_out") && s.ManX != 300 && !In(i, "walk_back"))
      fail(i, "ManX " + std::to_string(s.ManX));
    if (In(i, "raise")) {
      // Grown from y = 378 up to Aux and never erased on the way.
      if (column_cyan(80, 378) != 379 - aux || Pixel(316, aux) != 3)
        fail(i, "upright rod to " + std::to_string(aux));
      if (i == Start("raise") && aux != 355) fail(i, "first raise at " + std::to_string(aux));
      if (i == Start("lift") - 1 && aux != 80) fail(i, "last raise at " + std::to_string(aux));
    }
    if (In(i, "lift") && (Pixel(328, aux) != 3 || column_cyan(80, 200) != 0))
      fail(i, "lifted tip at y " + std::to_string(aux));
    if (In(i, "swing") || In(i, "cycle1") || In(i, "cycle2")) {
      ++swing_frames;
      if (Pixel(328 + size, aux + size / 2) != 3)
        fail(i, "swing tip, Size " + std::to_string(size));
    }
    if (In(i, "pull_back") && (Pixel(328 + size, 58) != 3 || aux != 64))
      fail(i, "pull-back tip, Size " + std::to_string(size));
    if (In(i, "upright") && column_cyan(80, 378) != 299) fail(i, "upright rod");
    if (In(i, "lower") && (column_cyan(80, 378) != 378 - aux || column_cyan(80, aux) != 0))
      fail(i, "lowered rod at " + std::to_string(aux));
    // The figure stands by the rod from the second raise frame until the rod is gone.
    if (i > Start("raise") && i < Start("walk_out") && Pixel(310, 339) != 13) fail(i, "no head");
    // Between the rod frames (the sun pushes) and after the rod, no cyan anywhere.
    if ((In(i, "sun1") || In(i, "sun23") || i == Start("walk_out")) &&
        CountColour(0, 0, 639, 479, 3) != 0)
      fail(i, "rod left on the screen");
  };
  PlayDay5();
  for (const std::string& f : failures) ADD_FAILURE() << f;
  EXPECT_EQ(swing_frames, 33u + 69 + 93);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 3), 0);
}

TEST_F(Day5Test, MomentsAndLastFrameShowTheRodTheSunAndTheBrokenPlank) {
  struct Moment {
    const char* phase;
    int offset;
    const char* name;
  };
  const Moment moments[] = {{"raise", 40, "day5_raise"},    {"lift", 29, "day5_lifted"},
                            {"swing", 32, "day5_swung"},    {"cycle2", 92, "day5_poke"},
                            {"sun23", 19, "day5_sun_away"}, {"pull_back", 30, "day5_pull_back"},
                            {"lower", 150, "day5_lower"},   {"bounce", 900, "day5_bounce"},
                            {"fall", 40, "day5_fall"}};
  FrameSampler& shots = Sample();
  for (const Moment& m : moments)
    shots.ShootFrame(Start(m.phase) + static_cast<std::size_t>(m.offset), m.name);
  shots.ShootFrame(Start("fall"), "day5_fall_start");
  PlayDay5();
  WriteDebugPng("day5_last");

  // The plank's outer end has broken off; the piece rests across the figure's lower legs, at
  // y 447..452 (the splat covers its right part).
  EXPECT_EQ(CountColour(350, 380, 390, 385, 2), 41 * 6);
  EXPECT_EQ(CountColour(330, 380, 349, 385, 6), 20 * 6);
  EXPECT_EQ(CountColour(350, 447, 372, 452, 6), 23 * 6);
  EXPECT_EQ(CountColour(350, 446, 372, 446, 2), 23);
  EXPECT_EQ(CountColour(350, 453, 372, 453, 2), 23);
  EXPECT_EQ(CountColour(349, 447, 349, 452, 2), 6);

  // The splat at (384, 435), the head on top; no other trace of the figure.
  for (auto [x, y] : {std::pair{384, 445}, {378, 435}, {392, 435}, {384, 455}, {384, 414}})
    EXPECT_EQ(Pixel(x, y), 4) << x << "," << y;
  EXPECT_EQ(Pixel(385, 416), 13);
  int outside = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (!(x >= 373 && x <= 395 && y >= 413 && y <= 457)) outside += Pixel(x, y) == 13 ? 1 : 0;
  EXPECT_EQ(outside, 0);

  // The fall column put the surround's left tip back after every green erase of the piece.
  ASSERT_TRUE(shots.taken("day5_fall_start"));
  int differ = 0;
  for (int y = 386; y <= 412; ++y)
    for (int x = 370; x <= 391; ++x) differ += shots.pixel("day5_fall_start", x, y) != Pixel(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(CountColour(370, 386, 391, 412, 15), 5);

  // The water is narrowed to x radius 100: past x 596 only the pale surround shows.
  EXPECT_EQ(CountColour(598, 420, 622, 436, 1), 0);
  EXPECT_GT(CountColour(598, 420, 622, 436, 15), 100);
  EXPECT_GT(CountColour(400, 420, 590, 436, 1), 1000);

  // The sun pushed to x = 464; its old place is sky.
  EXPECT_EQ(Pixel(424, 60), 7);
  EXPECT_EQ(Pixel(504, 60), 7);
  EXPECT_EQ(CountColour(355, 15, 423, 105, 7), 0);
  EXPECT_EQ(CountColour(355, 15, 423, 105, 14), 0);
}

class Day5RoutinesTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Stage().Aux = 400;
    DrawBackdrop();
    recorder().Clear();
  }
};

TEST_F(Day5RoutinesTest, MoveSunSlidesTheDiscTwoPixelsAFrameUntilStepTwelve) {
  struct Case {
    std::uint8_t step;
    int frames;
    std::int16_t aux_after;
  };
  // The three pushes of the day, chained as the day makes them.
  const Case cases[] = {{0, 12, 24}, {3, 9, 42}, {1, 11, 64}};
  StageState& s = Stage();
  s.Aux = 0;
  std::vector<int> disc_left;  // the ring's leftmost pixel row 60, per frame
  Sample().on_frame = [&](std::size_t) {
    int x = 0;
    while (x < kScreenWidth && Pixel(x, 60) != 7) ++x;
    disc_left.push_back(x);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const std::int16_t aux_before = s.Aux;
    recorder().Clear();
    disc_left.clear();
    s.Step = c.step;
    MoveSun();
    EXPECT_EQ(s.Step, 12);
    EXPECT_EQ(s.Aux, c.aux_after);
    ASSERT_EQ(recorder().delay_count(), static_cast<std::size_t>(c.frames));
    EXPECT_EQ(recorder().delay_total_ms(), 2u * static_cast<unsigned>(c.frames));
    for (int k = 0; k < c.frames; ++k)
      EXPECT_EQ(disc_left[static_cast<std::size_t>(k)], aux_before + 400 - 40 + 2 * k) << k;
    // Left standing at the new place, the last moving frame erased to sky.
    EXPECT_EQ(Pixel(c.aux_after + 360, 60), 7);
    EXPECT_EQ(Pixel(c.aux_after + 440, 60), 7);
    const int old_left = c.aux_after + 358;
    EXPECT_TRUE(Pixel(old_left, 60) == 0 || Pixel(old_left, 60) == 9);
  }
  EXPECT_EQ(GetColor(), 7);
  // Nothing of a disc is left left of the last one: every erase covered its own disc.
  EXPECT_EQ(CountColour(350, 15, 423, 105, 7), 0);
  EXPECT_EQ(CountColour(350, 15, 423, 105, 14), 0);
}

TEST_F(Day5RoutinesTest, SwingRodSweepsTheTipOutAndDownIn33Frames) {
  StageState& s = Stage();
  s.ManX = 300;
  s.ManY = 333;
  s.Aux = 20;
  s.Size = 99;
  std::vector<std::string> failures;
  std::vector<int> sizes;
  Sample().on_frame = [&](std::size_t i) {
    sizes.push_back(s.Size);
    const int tx = 328 + s.Size, ty = 20 + s.Size / 2;
    if (Pixel(tx, ty) != 3 || Pixel(315, 365) != 3)
      failures.push_back("frame " + std::to_string(i) + ": tip not at " + std::to_string(tx));
  };
  SwingRod();
  for (const std::string& f : failures) ADD_FAILURE() << f;
  ASSERT_EQ(recorder().delay_count(), 33u);
  EXPECT_EQ(recorder().delay_total_ms(), 33u * 20);
  for (int k = 0; k <= 32; ++k) EXPECT_EQ(sizes[static_cast<std::size_t>(k)], k);
  EXPECT_EQ(s.Size, 32);
  // Rod erased, figure standing in 13, thin lines again.
  EXPECT_EQ(CountColour(0, 0, 639, 479, 3), 0);
  EXPECT_EQ(Pixel(310, 339), 13);
  EXPECT_EQ(GetColor(), 13);
  EXPECT_EQ(detail::State().thickness, NormWidth);
}

}  // namespace
}  // namespace tarvel::testing
