// Day 6: the small pool, the last bounce past the plank's end and the drop onto the surround.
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

// Frame indices: the backdrop's 15 and the tower routine's 392 come first.
constexpr std::size_t kPause = 15 + 392;
constexpr std::size_t kBounces = kPause + 1;
constexpr std::size_t kFall = kBounces + 936;
constexpr std::size_t kSplat = kFall + 67;

class Day6Test : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartAfter("PlayDay5");
    sampler_ = &Sample();
  }
  FrameSampler* sampler_ = nullptr;
};

TEST_F(Day6Test, LeavesTheFigureSplattedOnTheSurroundAndTheFallColumnCaptured) {
  PlayDay6();
  const StageState& s = Stage();
  EXPECT_EQ(DescribeStage(s), StageLeftBy("PlayDay6"));
  ASSERT_GT(sampler_->samples.size(), kPause);
  void* tower_capture = sampler_->samples[kPause].SavedImage;
  EXPECT_EQ(GetColor(), 13);
  const detail::GraphState& g = detail::State();
  EXPECT_EQ(g.fill_pattern, SolidFill);
  EXPECT_EQ(g.fill_colour, 4);
  EXPECT_EQ(g.line_style, SolidLn);
  EXPECT_EQ(g.thickness, NormWidth);

  // A new capture, the column x 394..406, y 330..450 as it was before the fall: put back, it
  // takes the splat away inside the column and leaves it outside.
  ASSERT_NE(s.SavedImage, nullptr);
  EXPECT_NE(s.SavedImage, tower_capture);
  PutImage(394, 330, s.SavedImage, NormalPut);
  EXPECT_EQ(CountColour(394, 330, 406, 450, 4), 0);
  EXPECT_EQ(CountColour(394, 330, 406, 450, 13), 0);
  EXPECT_GT(CountColour(388, 403, 393, 447, 4), 0);

  // Backdrop 75 + tower routine 9250 + pause 100 + bounces 4098 + fall 67 x 3 + splat 385.
  EXPECT_EQ(recorder().delay_total_ms(), 75u + 9250 + 100 + 4098 + 201 + 385);
  EXPECT_EQ(recorder().delay_count(), kSplat + 11);
}

TEST_F(Day6Test, TheFallHas67FramesAndLeavesNoTrail) {
  std::vector<std::string> failures;
  sampler_->ShootFrame(kPause, "day6_pause");
  sampler_->ShootFrame(kBounces + 900, "day6_last_bounce");
  sampler_->ShootFrame(kFall + 33, "day6_fall");
  sampler_->on_frame = [&](std::size_t i) {
    const StageState& s = Stage();
    if (i >= kFall && i < kSplat) {
      // Only the standing figure of this frame shows in magenta: every earlier frame was
      // removed by putting the column back.
      const Box want{s.ManX + 5, s.ManY + 6, s.ManX + 15, s.ManY + 45};
      if (!(BoxOf(13) == want) && failures.size() < 5)
        failures.push_back("fall frame at ManY " + std::to_string(s.ManY));
    }
  };
  PlayDay6();
  for (const std::string& f : failures) ADD_FAILURE() << f;

  const std::vector<FrameSample>& f = sampler_->samples;
  ASSERT_EQ(f.size(), kSplat + 11);
  // The pause shows the figure at the plank's end; the first bounce frame is at the same place.
  EXPECT_EQ(f[kPause].ms, 100u);
  EXPECT_EQ(f[kPause].ManX, 360);
  EXPECT_EQ(f[kPause].ManY, 333);
  EXPECT_EQ(f[kBounces].ManX, 360);
  EXPECT_EQ(f[kBounces].ManY, 333);
  ASSERT_TRUE(sampler_->taken("day6_pause"));
  EXPECT_EQ(sampler_->pixel("day6_pause", 370, 339), 13);  // head top
  for (std::size_t k = 0; k < 67; ++k) {
    EXPECT_EQ(f[kFall + k].ManX, 390) << k;
    EXPECT_EQ(f[kFall + k].ManY, 333 + static_cast<int>(k)) << k;
    EXPECT_EQ(f[kFall + k].ms, 3u) << k;
  }
  EXPECT_EQ(f[kSplat].ms, 35u);
  EXPECT_EQ(f[kSplat].ManY, 400);
}

TEST_F(Day6Test, LastFrameShowsTheSplatShortOfTheSmallPool) {
  PlayDay6();
  WriteDebugPng("day6_last");

  // Sun high on the right: its ring around (555, 60).
  EXPECT_EQ(Pixel(555, 20), 7);
  EXPECT_EQ(Pixel(515, 60), 7);
  // The small pool: light green rim over x 446..546, y 398..458, blue hatching inside.
  for (auto [x, y] : {std::pair{446, 428}, {546, 428}, {496, 398}, {496, 458}})
    EXPECT_EQ(Pixel(x, y), 10) << x << "," << y;
  EXPECT_GT(CountColour(460, 410, 530, 446, 1), 500);
  // Between the small pool and the surround's rim only the pale white interleave remains.
  EXPECT_EQ(CountColour(380, 420, 440, 436, 1), 0);
  EXPECT_GT(CountColour(380, 420, 440, 436, 15), 300);
  EXPECT_EQ(CountColour(550, 420, 620, 436, 1), 0);
  // The surround's rim 4 px inside the backdrop pool's: x 373 and 625 on the middle row.
  EXPECT_EQ(Pixel(373, 428), 10);
  EXPECT_EQ(Pixel(625, 428), 10);

  // The splat around (399, 425) with the head on top, feet level at y 445, left of the water.
  for (auto [x, y] : {std::pair{395, 425}, {390, 425}, {408, 425}, {399, 405}, {399, 445}})
    EXPECT_EQ(Pixel(x, y), 4) << x << "," << y;
  EXPECT_EQ(Pixel(400, 406), 13);
  // Nothing red on the grass beyond the splat's last ellipse (x 388..410, y 403..447).
  EXPECT_EQ(CountColour(0, 380, 387, 479, 4), 0);
  EXPECT_EQ(CountColour(411, 380, 639, 479, 4), 0);
  EXPECT_EQ(CountColour(388, 448, 410, 479, 4), 0);
  // No other trace of the figure: the walk, the climb, the bounces and the fall are all erased.
  const Box magenta = BoxOf(13);
  EXPECT_GE(magenta.x1, 388);
  EXPECT_LE(magenta.x2, 410);
  EXPECT_GE(magenta.y1, 403);
  EXPECT_LE(magenta.y2, 447);
  // The plank is whole and ends at x 390.
  EXPECT_EQ(CountColour(330, 380, 390, 385, 6), 61 * 6);
}

}  // namespace
}  // namespace tarvel::testing
