// Day X: the dive into the solid basin and the 18 strokes to the right edge, ending with the
// swimmer's height and stroke phase that the greetings continue from.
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

// Frames before the submerge: backdrop 15, tower entry 392, pause 1, bounces 936, rise 193, dive
// 180 in the sky and 55 over the ground.
constexpr std::size_t kSubmerge = 15 + 392 + 1 + 936 + 193 + 180 + 55;
constexpr std::size_t kSwim = kSubmerge + 27 + 1;

class DayXTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDay7");
  }
};

TEST_F(DayXTest, EndsWithTheSwimmerAtTheRightEdgeAsTheGreetingsExpectIt) {
  PlayDayX();
  WriteDebugPng("dayx_last");
  // The greetings set neither ManY nor LegA and draw their swimmer from them.
  EXPECT_EQ(DescribeStage(Stage()), StageLeftBy("PlayDayX"));
  EXPECT_EQ(GetColor(), 1);
  const detail::GraphState& g = detail::State();
  EXPECT_EQ(g.fill_pattern, SolidFill);
  EXPECT_EQ(g.fill_colour, 1);
  EXPECT_EQ(g.line_style, SolidLn);
  EXPECT_EQ(g.thickness, NormWidth);

  // Backdrop 75, DiveFromTower 14774, submerge 27 x 4, pause 1000, swim 180 x 25.
  EXPECT_EQ(recorder().delay_total_ms(), 20457u);
  ASSERT_EQ(recorder().delay_count(), kSwim + 180);
  for (std::size_t i = kSubmerge; i < kSubmerge + 27; ++i) EXPECT_EQ(recorder().delays[i].ms, 4u);
  EXPECT_EQ(recorder().delays[kSubmerge + 27].ms, 1000u);
  for (std::size_t i = kSwim; i < kSwim + 180; ++i) EXPECT_EQ(recorder().delays[i].ms, 25u);

  // The grey block, given corner to corner backwards, fills x 588..639, y 340..380, over the
  // grass's edge.
  EXPECT_EQ(BoxOf(8), (Box{588, 340, 639, 380}));
  EXPECT_EQ(CountColour(588, 340, 639, 380, 8), 52 * 41);
  // The basin, right of the tower and below its plank, is solid blue throughout: every swim frame
  // was erased in its blue, and not one figure pixel is left anywhere.
  EXPECT_EQ(CountColour(340, 388, 639, 468, 1), 300 * 81);
  EXPECT_EQ(Pixel(339, 450), 2);
  EXPECT_EQ(Pixel(500, 469), 2);
  EXPECT_EQ(CountColour(0, 0, 639, 479, 13), 0);
}

TEST_F(DayXTest, SinksBehindTheMaskThenSwimsEighteenStrokes) {
  struct Frame {
    int man_x, man_y, leg_a, leg_b, step;
  };
  std::vector<Frame> swim;
  std::vector<std::string> failures;
  FrameSampler& sampler = Sample();
  sampler.on_frame = [&](std::size_t i) {
    const StageState& s = Stage();
    if (i >= kSubmerge && i < kSubmerge + 27) {
      if (s.ManY != 375 + static_cast<int>(i - kSubmerge) || s.ManX != 415)
        failures.push_back("submerge frame at " + std::to_string(s.ManY));
      if (CountColour(0, 423, 639, 479, 13) != 0) failures.push_back("figure under the mask");
    }
    if (i == kSubmerge + 27 && CountColour(0, 0, 639, 479, 13) != 0)
      failures.push_back("figure not gone after the submerge");
    if (i >= kSwim) {
      swim.push_back({s.ManX, s.ManY, s.LegA, s.LegB, s.Step});
      // The swimmer's head, and nothing of it outside rows 426..439.
      if (Pixel(s.ManX + 44, 426) != 13 && s.ManX + 44 <= 639)
        failures.push_back("no head at " + std::to_string(s.ManX));
      if (CountColour(0, 0, 639, 425, 13) + CountColour(0, 440, 639, 479, 13) != 0)
        failures.push_back("swimmer outside its rows at " + std::to_string(s.ManX));
    }
  };
  PlayDayX();
  for (std::size_t k = 0; k < failures.size() && k < 10; ++k) ADD_FAILURE() << failures[k];

  // Ten frames a stroke, one pixel each: from 416 to 595. The first half of the first stroke
  // starts from the 10 the dive left, every later one from the 9 a stroke leaves.
  ASSERT_EQ(swim.size(), 180u);
  for (std::size_t f = 0; f < 180; ++f) {
    SCOPED_TRACE(f);
    const int stroke = static_cast<int>(f / 10), k = static_cast<int>(f % 10);
    EXPECT_EQ(swim[f].man_x, 416 + static_cast<int>(f));
    EXPECT_EQ(swim[f].man_y, 420);
    EXPECT_EQ(swim[f].step, stroke + 1);
    if (k < 5) {
      EXPECT_EQ(swim[f].leg_a, (stroke == 0 ? 9 : 8) - k);
      EXPECT_EQ(swim[f].leg_b, 10 + k);
    } else {
      EXPECT_EQ(swim[f].leg_a, k);
      EXPECT_EQ(swim[f].leg_b, 18 - k);
    }
  }
}

TEST_F(DayXTest, MomentsOfTheSwim) {
  const std::vector<std::pair<std::size_t, const char*>> moments = {
      {kSubmerge - 30, "dayx_dive"},
      {kSubmerge + 10, "dayx_sink"},
      {kSwim + 4, "dayx_first_stroke"},
      {kSwim + 90, "dayx_swim"},
      {kSwim + 179, "dayx_edge"}};
  FrameSampler& sampler = Sample();
  for (const auto& [at, name] : moments) sampler.ShootFrame(at, name);
  PlayDayX();
  for (const auto& [at, name] : moments) ASSERT_TRUE(sampler.taken(name)) << name;
  // The last frame: the head's circle centred on x 639, its left half on the screen.
  EXPECT_EQ(sampler.pixel("dayx_edge", 635, 430), 13);
  EXPECT_EQ(sampler.pixel("dayx_edge", 639, 426), 13);
}

}  // namespace
}  // namespace tarvel::testing
