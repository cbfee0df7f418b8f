// Day 3: the four bounces, the rock that rides the last one down, the final push; and DrawRock.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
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

// Frame indices: the backdrop's 15 and the tower routine's 392 come first.
constexpr std::size_t kBounces = 15 + 392;
constexpr std::size_t kLastBounce = kBounces + 2 * (23 + 73 + 123);
constexpr std::size_t kLastDescent = kLastBounce + 173;
constexpr std::size_t kPush = kLastDescent + 173;
constexpr std::size_t kSplat = kPush + 17;

class Day3Test : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDay2");
    sampler_ = &Sample();
  }
  FrameSampler* sampler_ = nullptr;
};

TEST_F(Day3Test, LeavesTheFigureSplattedOnThePlankAndTheTowerCaptureInPlace) {
  PlayDay3();
  const StageState& s = Stage();
  EXPECT_EQ(DescribeStage(s), StageLeftBy("PlayDay3"));
  ASSERT_GT(sampler_->samples.size(), kBounces);
  void* tower_capture = sampler_->samples[kBounces].SavedImage;
  ASSERT_NE(tower_capture, nullptr);
  EXPECT_EQ(s.SavedImage, tower_capture);
  EXPECT_EQ(GetColor(), 13);
  const detail::GraphState& g = detail::State();
  EXPECT_EQ(g.fill_pattern, SolidFill);
  EXPECT_EQ(g.fill_colour, 4);

  // Backdrop 75 + tower routine 9250 + bounces 46x8 + 146x7 + 246x6 + 346x5 + push 17x3
  // + splat 385.
  EXPECT_EQ(recorder().delay_total_ms(), 75u + 9250 + 4596 + 51 + 385);
  EXPECT_EQ(recorder().delay_count(), kSplat + 11);
  ASSERT_EQ(sampler_->samples.size(), kSplat + 11);
}

TEST_F(Day3Test, BouncesRiseAndFallOnePixelAFrameAndTheRockMovesOnlyInTheLast) {
  PlayDay3();
  const std::vector<FrameSample>& f = sampler_->samples;
  ASSERT_EQ(f.size(), kSplat + 11);

  // Every frame of the bounces and the push, rebuilt from the table of the four bounces.
  std::vector<std::string> expected, actual;
  auto line = [](int x, int y, int rock, int step, std::uint64_t ms) {
    return std::to_string(x) + "," + std::to_string(y) + " rock " + std::to_string(rock) +
           " step " + std::to_string(step) + " " + std::to_string(ms) + "ms";
  };
  int x = 360, rock = -20;
  for (int step = 1; step <= 4; ++step) {
    const auto ms = static_cast<std::uint64_t>(9 - step);
    for (int y = 333; y > 360 - 50 * step; --y) {
      expected.push_back(line(x, y, rock, step, ms));
      if (step > 3) ++rock;
    }
    ++x;
    for (int y = 360 - 50 * step; y < 333; ++y) {
      expected.push_back(line(x, y, rock, step, ms));
      if (step > 3) ++rock;
    }
  }
  for (int k = 0; k < 17; ++k) expected.push_back(line(364, 333 + k, 326 + 2 * k, 1 + k, 3));
  for (std::size_t i = kBounces; i < kSplat; ++i)
    actual.push_back(line(f[i].ManX, f[i].ManY, f[i].PropY, f[i].Step, f[i].ms));
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(expected.size(), 784u + 17);
}

TEST_F(Day3Test, TheRockComesIntoViewMeetsTheFigureAndCoversItsHead) {
  struct Seen {
    Box rock, figure;
    int rock_pixels = 0;
    int head_pixels = 0;
    int head_top = 0;
    int plank_marks = 0;
  };
  std::vector<std::pair<std::size_t, std::string>> moments = {
      {kBounces + 30, "day3_bounce1_down"},
      {kBounces + 2 * 23 + 72, "day3_bounce2_top"},
      {kLastBounce - 123, "day3_bounce3_top"},
      {kLastBounce + 12, "day3_rock_hidden"},
      {kLastBounce + 13, "day3_rock_appears"},
      {kLastBounce + 100, "day3_rock_closes"},
      {kLastDescent - 1, "day3_top"},
      {kLastDescent + 60, "day3_ride_down"},
      {kPush, "day3_push_first"},
      {kPush + 6, "day3_rock_touches"},
      {kPush + 16, "day3_push_last"}};
  std::map<std::string, Seen> seen;
  sampler_->on_frame = [&](std::size_t i) {
    for (const auto& [at, name] : moments) {
      if (i != at) continue;
      const StageState& s = Stage();
      seen[name] = {BoxOf(8),
                    BoxOf(13),
                    CountColour(0, 0, 639, 479, 8),
                    CountColour(s.ManX + 6, s.ManY + 6, s.ManX + 14, s.ManY + 14, 13),
                    Pixel(s.ManX + 10, s.ManY + 6),
                    CountColour(364, 380, 392, 385, 9)};
      WriteDebugPng(name);
    }
  };
  PlayDay3();
  ASSERT_EQ(seen.size(), moments.size());

  // Drawn at PropY = -20 the rock is clipped away in the first three bounces.
  for (const char* name : {"day3_bounce1_down", "day3_bounce2_top", "day3_bounce3_top"}) {
    EXPECT_EQ(seen[name].rock_pixels, 0) << name;
    EXPECT_GT(seen[name].figure.y2, 0) << name;
  }
  // In the last rise it shows from its 14th frame, its lowest row reaching row 0.
  EXPECT_EQ(seen["day3_rock_hidden"].rock_pixels, 0);
  EXPECT_EQ(seen["day3_rock_appears"].rock.y1, 0);
  EXPECT_EQ(seen["day3_rock_appears"].rock.y2, 0);
  // 19 x 15 pixels, 5 px right of the head's centre: at ManX 363 the rock spans x 369..387.
  EXPECT_EQ(seen["day3_rock_closes"].rock, (Box{369, 73, 387, 87}));
  // At the top its lowest row is 8 px above the head; riding down, 6 px.
  EXPECT_EQ(seen["day3_top"].rock.y2, 159);
  EXPECT_EQ(seen["day3_top"].figure.y1, 167);
  EXPECT_EQ(seen["day3_ride_down"].figure.y1 - seen["day3_ride_down"].rock.y2, 6);
  // In the push it falls twice as fast, reaches the head in the seventh frame and covers it by
  // the last.
  EXPECT_EQ(seen["day3_rock_touches"].rock.y2, 339 + 6);
  EXPECT_EQ(seen["day3_rock_touches"].figure.y1, 339 + 6);
  EXPECT_EQ(seen["day3_push_last"].rock, (Box{370, 351, 388, 365}));
  EXPECT_GT(seen["day3_rock_touches"].head_pixels, 0);
  // By the last frame only the head ring's lower-left pixel peeks out below the rock's curve.
  EXPECT_EQ(seen["day3_push_last"].head_top, 8);
  EXPECT_LE(seen["day3_push_last"].head_pixels, 1);
  // The erases stay in the sky colour as the figure sinks: light blue marks through the plank.
  EXPECT_EQ(seen["day3_push_first"].plank_marks, 0);
  EXPECT_GT(seen["day3_push_last"].plank_marks, 10);
  EXPECT_EQ(seen["day3_push_last"].figure.y2, 394);  // the feet, sunk into the grass band
}

TEST_F(Day3Test, LastFrameShowsTheSplatOverThePlankAndNoRock) {
  PlayDay3();
  WriteDebugPng("day3_last");

  // The splat grows around (373, 375), the head and one limb on top.
  for (auto [x, y] : {std::pair{368, 375}, {373, 395}, {364, 375}, {382, 375}, {373, 354}})
    EXPECT_EQ(Pixel(x, y), 4) << x << "," << y;
  EXPECT_EQ(Pixel(374, 356), 13);  // top of the head
  const Box magenta = BoxOf(13);
  EXPECT_GE(magenta.x1, 362);
  EXPECT_LE(magenta.x2, 384);
  EXPECT_GE(magenta.y1, 353);
  EXPECT_LE(magenta.y2, 397);
  // Neither the rock nor the figure is left anywhere else.
  EXPECT_EQ(CountColour(0, 0, 639, 479, 8), 0);
  // The plank away from the splat is whole; the splat covers the light blue marks the sinking
  // figure left in the plank and the grass.
  EXPECT_EQ(CountColour(331, 380, 360, 385, 6), 30 * 6);
  EXPECT_EQ(CountColour(386, 380, 390, 385, 6), 5 * 6);
  EXPECT_EQ(CountColour(0, 380, 639, 479, 9), 0);
}

class DrawRockTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ClearDevice();
  }
};

TEST_F(DrawRockTest, DrawsA19By15EllipseRightOfTheHeadAndErasesIt) {
  StageState& s = Stage();
  s.ManX = 100;
  s.ManY = 50;
  s.PropY = 200;
  s.Step = 4;
  const std::string before = DescribeStage(s);

  DrawRock(8);
  EXPECT_EQ(BoxOf(8), (Box{106, 193, 124, 207}));
  EXPECT_EQ(Pixel(115, 200), 8);  // solid: the interior as well as the outline
  EXPECT_EQ(GetColor(), 8);
  EXPECT_EQ(detail::State().fill_pattern, SolidFill);
  EXPECT_EQ(detail::State().fill_colour, 8);
  EXPECT_EQ(DescribeStage(s), before);
  EXPECT_EQ(recorder().delay_count(), 0u);

  DrawRock(9);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 8), 0);
  EXPECT_EQ(BoxOf(9), (Box{106, 193, 124, 207}));
  EXPECT_EQ(GetColor(), 9);
}

TEST_F(DrawRockTest, AboveTheScreenItPaintsNothing) {
  StageState& s = Stage();
  s.ManX = 360;
  s.PropY = -20;
  DrawRock(8);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 8), 0);
  EXPECT_EQ(GetColor(), 8);
  s.PropY = -7;  // lowest row on row 0
  DrawRock(8);
  const Box b = BoxOf(8);
  EXPECT_EQ(b.y1, 0);
  EXPECT_EQ(b.y2, 0);
  EXPECT_EQ(b.x1 + b.x2, 2 * 375);
}

}  // namespace
}  // namespace tarvel::testing
