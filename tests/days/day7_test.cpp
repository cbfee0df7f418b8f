// Day 7: the dive from the tower (shared with day X), the submerge, the surfacing head, the chasing
// wedge and the splat in the water; and the day's DrawWedge.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/graphics_internal.h"
#include "stage/stage.h"
#include "stage_state/stage_state.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

// The day's phases in order, as frames (Delays) and the wait of each; the backdrop's and the
// tower entry's waits are checked elsewhere.
constexpr Phase kPhaseTable[] = {
    {"backdrop", 15, -1}, {"enter", 392, -1},  {"pause", 1, 100}, {"bounce", 936, 0},
    {"rise", 193, 2},     {"dive", 180, 4},    {"ground", 55, 4}, {"submerge", 27, 4},
    {"wait", 1, 1000},    {"surface", 15, 10}, {"drift", 13, 50}, {"chase", 43, 50},
    {"splat", 11, 35},
};
const Phases kPhases(kPhaseTable);

std::size_t Start(std::string_view name) {
  return kPhases.Start(name);
}

// Whether the circle of radius 4 about (cx, cy) shows in 13 at its four extreme points.
bool HeadAt(int cx, int cy) {
  return GetPixel(cx, cy - 4) == 13 && GetPixel(cx, cy + 4) == 13 && GetPixel(cx - 4, cy) == 13 &&
         GetPixel(cx + 4, cy) == 13;
}

// Index 0 shows the days' background colour 9, so the sky erased in 9 looks like untouched sky.
int AsShown(int index) {
  return index == 0 ? 9 : index;
}

class Day7Test : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDay6");
  }
};

TEST_F(Day7Test, DiveFromTowerLandsTheFigureAboveTheWaterWithTheDiveColumnSaved) {
  StageState& s = Stage();
  s.Aux = 55;
  DrawBackdrop();
  static unsigned char earlier_capture[4];
  s.SavedImage = earlier_capture;
  recorder().Clear();
  FrameSampler& sampler = Sample();

  DiveFromTower();

  EXPECT_EQ(DescribeStage(s),
            "ManX=415 ManY=375 PropX=230 PropY=370 LegA=10 LegB=12 Step=5 Size=30 Aux=55");
  EXPECT_EQ(GetColor(), 13);

  // Tower entry 9250, then 100, bounces 4098, rise 193 x 2, dive 180 x 4 and 55 x 4.
  EXPECT_EQ(recorder().delay_total_ms(), 14774u);
  EXPECT_EQ(recorder().delay_ms(392), kPhases.Waits("pause", "submerge"));

  // Per frame: the rise straight up at x 390, the dive drifting right on frames 7, 14, ... 175,
  // then straight down over the ground.
  const std::vector<FrameSample>& f = sampler.samples;
  ASSERT_EQ(f.size(), Start("submerge") - Start("enter"));
  const std::size_t rise = Start("rise") - Start("enter");
  const std::size_t dive = Start("dive") - Start("enter");
  const std::size_t ground = Start("ground") - Start("enter");
  for (std::size_t k = 0; k < 193; ++k) {
    EXPECT_EQ(f[rise + k].ManX, 390);
    EXPECT_EQ(f[rise + k].ManY, 333 - static_cast<int>(k));
  }
  for (std::size_t k = 0; k < 180; ++k) {
    EXPECT_EQ(f[dive + k].ManX, 390 + static_cast<int>(k) / 7) << "dive frame " << k + 1;
    EXPECT_EQ(f[dive + k].ManY, 140 + static_cast<int>(k));
  }
  for (std::size_t k = 0; k < 55; ++k) {
    EXPECT_EQ(f[ground + k].ManX, 415);
    EXPECT_EQ(f[ground + k].ManY, 320 + static_cast<int>(k));
  }

  // Every frame was erased, and the new capture is the column x 415..431, y 330..450 holding
  // just the backdrop: put back over a magenta block it restores sky, grass and pool exactly.
  EXPECT_EQ(CountColour(0, 0, 639, 479, 13), 0);
  ASSERT_NE(s.SavedImage, earlier_capture);
  SetFillStyle(SolidFill, 13);
  Bar(415, 330, 431, 450);
  PutImage(415, 330, s.SavedImage, NormalPut);
  const std::vector<std::uint8_t> restored = CopyFrame();
  DrawBackdrop();
  for (int y = 330; y <= 450; ++y)
    for (int x = 415; x <= 431; ++x)
      ASSERT_EQ(AsShown(restored[static_cast<std::size_t>(y * kScreenWidth + x)]),
                AsShown(Pixel(x, y)))
          << x << "," << y;
}

TEST_F(Day7Test, LeavesTheSplatWhereTheWedgeCaughtTheHead) {
  PlayDay7();
  WriteDebugPng("day7_last");
  EXPECT_EQ(DescribeStage(Stage()), StageLeftBy("PlayDay7"));
  EXPECT_EQ(GetColor(), 13);
  const detail::GraphState& g = detail::State();
  EXPECT_EQ(g.fill_pattern, SolidFill);
  EXPECT_EQ(g.fill_colour, 4);
  EXPECT_EQ(g.line_style, SolidLn);
  EXPECT_EQ(g.thickness, NormWidth);

  // Backdrop 75, DiveFromTower 14774, and the day's own 108 + 1000 + 150 + 650 + 2150 + 385.
  EXPECT_EQ(recorder().delay_total_ms(), 19292u);
  EXPECT_EQ(recorder().delay_count(), Start("splat") + 11);
  EXPECT_EQ(recorder().delay_ms(Start("pause")), kPhases.Waits("pause", "end"));

  // The splat about (535, 438) with the head circle at (536, 423) on top; it covers the wedge.
  for (auto [x, y] : {std::pair{528, 445}, {526, 438}, {544, 438}, {542, 430}, {535, 458}})
    EXPECT_EQ(Pixel(x, y), 4) << x << "," << y;
  EXPECT_TRUE(HeadAt(536, 423));
  EXPECT_EQ(CountColour(520, 400, 560, 470, 7), 0);
  // The first wedge's apex, one row above the clearing bar, is the only grey left in the pool.
  EXPECT_EQ(Pixel(404, 404), 7);
  EXPECT_EQ(CountColour(370, 388, 630, 468, 7), 1);
  // No trace of the figure anywhere else: every dive, rise and swim frame was wiped.
  int outside = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (!(x >= 524 && x <= 546 && y >= 416 && y <= 460)) outside += Pixel(x, y) == 13 ? 1 : 0;
  EXPECT_EQ(outside, 0);
  // The clearing bar left the pool's middle exactly as the backdrop drew it, apart from the
  // splat and the one grey pixel.
  const std::vector<std::uint8_t> last = CopyFrame();
  DrawBackdrop();
  int changed = 0;
  for (int y = 405; y <= 450; ++y)
    for (int x = 400; x <= 600; ++x)
      if (!(x >= 524 && x <= 546 && y >= 416) &&
          last[static_cast<std::size_t>(y * kScreenWidth + x)] != Pixel(x, y))
        ++changed;
  EXPECT_EQ(changed, 0);
}

// What shows during each wait of the day after the dive: the mask, the surfacing head, the drift
// and the chase.
TEST_F(Day7Test, WaterFramesShowOnlyWhatIsAboveTheSurface) {
  std::vector<std::string> failures;
  auto fail = [&](std::size_t i, const std::string& what) {
    if (failures.size() < 12) failures.push_back("frame " + std::to_string(i) + ": " + what);
  };
  std::vector<int> chase_head_y;
  FrameSampler& sampler = Sample();
  sampler.on_frame = [&](std::size_t i) {
    const StageState& s = Stage();
    const std::size_t submerge = Start("submerge"), surface = Start("surface");
    const std::size_t drift = Start("drift"), chase = Start("chase");
    if (i >= submerge && i < submerge + 27) {
      // The diving figure, but nothing of it at or below the mask's top row.
      if (CountColour(0, 423, 639, 479, 13) != 0) fail(i, "figure under water");
      if (i == submerge && Pixel(425, s.ManY + 41) != 13) fail(i, "no figure above the water");
    }
    if (i == Start("wait") && CountColour(0, 0, 639, 479, 13) != 0) fail(i, "figure not gone");
    if (i >= surface && i < surface + 15) {
      const int k = static_cast<int>(i - surface);
      const int shown = CountColour(465, 410, 485, 440, 13);
      if (s.ManX != 465 || s.ManY != 389 - k) fail(i, "head not at 465/" + std::to_string(389 - k));
      if (k < 5 && shown != 0) fail(i, "head shows below the water line");
      if (k >= 5 && (Pixel(475, s.ManY + 41) != 13 || CountColour(465, 426, 485, 440, 13) != 0))
        fail(i, "head top missing or below the line");
      if (k == 14 && !HeadAt(475, 420)) fail(i, "whole head not shown");
    }
    if (i >= drift && i < drift + 13) {
      const int k = static_cast<int>(i - drift);
      const int hx = 474 - 2 * k, hy = 421 + k;
      if (!HeadAt(hx, hy)) fail(i, "drifting head not in place");
      // The head left standing after the rise shows beside the first drift frame and goes with
      // the first clearing bar; from then on there is one head only.
      if (k == 0 && !HeadAt(475, 420)) fail(i, "risen head gone too early");
      if (k > 0 &&
          CountColour(370, 388, 630, 468, 13) != CountColour(hx - 4, hy - 4, hx + 4, hy + 4, 13))
        fail(i, "more than one head");
    }
    if (i >= chase && i < chase + 43) {
      const int hx = s.ManX + 10, hy = s.ManY + 45;
      chase_head_y.push_back(hy);
      // Top and right of the circle: the wedge's long edge crosses its bottom in the last frames.
      if (Pixel(hx, hy - 4) != 13 || Pixel(hx + 4, hy) != 13) fail(i, "chased head not in place");
      if (s.PropY > 424) fail(i, "wedge at PropY " + std::to_string(s.PropY));
      if (Pixel(s.PropX + 2, s.PropY + 2) != 7 || Pixel(s.PropX + 11, s.PropY + 13) != 7)
        fail(i, "wedge not drawn");
      if (i == chase && (s.PropX + 2 != 407 || hx != 452)) fail(i, "chase does not start 45 apart");
    }
  };
  PlayDay7();
  for (const std::string& f : failures) ADD_FAILURE() << f;

  // The head holds row 433 for 22 frames, then rises one row every third frame, 7 times.
  std::vector<int> expected(22, 433);
  for (int k = 22; k < 43; ++k) expected.push_back(433 - (k - 22) / 3 - 1);
  EXPECT_EQ(chase_head_y, expected);
}

TEST_F(Day7Test, MomentsOfTheDive) {
  struct Moment {
    const char* phase;
    int offset;
    const char* name;
  };
  const Moment moments[] = {
      {"bounce", 900, "day7_bounce"}, {"rise", 190, "day7_risen"},   {"dive", 90, "day7_dive"},
      {"ground", 50, "day7_ground"},  {"submerge", 20, "day7_sink"}, {"surface", 14, "day7_head"},
      {"drift", 6, "day7_drift"},     {"chase", 20, "day7_chase"},   {"chase", 42, "day7_caught"},
  };
  FrameSampler& sampler = Sample();
  for (const Moment& m : moments)
    sampler.ShootFrame(Start(m.phase) + static_cast<std::size_t>(m.offset), m.name);
  PlayDay7();
  EXPECT_EQ(sampler.samples.size(), Start("splat") + 11);
  for (const Moment& m : moments) EXPECT_TRUE(sampler.taken(m.name)) << m.name;
}

using DrawWedgeTest = SceneTest;

TEST_F(DrawWedgeTest, NineGreyLinesFromTheApexLeavingStepNine) {
  for (std::uint8_t step : {std::uint8_t{0}, std::uint8_t{9}, std::uint8_t{200}}) {
    SCOPED_TRACE(static_cast<int>(step));
    ClearDevice();
    StageState& s = Stage();
    s.PropX = 100;
    s.PropY = 50;
    s.Step = step;
    recorder().Clear();
    DrawWedge();
    EXPECT_EQ(s.Step, 9);
    EXPECT_EQ(GetColor(), 7);
    EXPECT_EQ(recorder().delay_count(), 0u);
    // Apex at (102, 52); line ends at x 103..106 on row 62 and x 107..111 on row 63.
    EXPECT_EQ(Pixel(102, 52), 7);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(Pixel(102 + k, 62 + k / 5), 7) << k;
    EXPECT_EQ(BoxOf(7), (Box{102, 52, 111, 63}));
    // Row 63 holds only the ends of the five longer lines.
    EXPECT_EQ(CountColour(100, 63, 120, 63, 7), 5);
  }
}

}  // namespace
}  // namespace tarvel::testing
