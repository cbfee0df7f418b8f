// FlashScreen: the clear, the three 10 ms flashes and the dark grey it settles on.
#include <vector>

#include "tests/support/scene_fixture.h"
#include "titles/titles.h"

namespace tarvel::testing {
namespace {

using FlashScreenTest = SceneTest;

TEST_F(FlashScreenTest, ClearsThenShowsDarkGreyBlackWhiteAndSettlesOnDarkGrey) {
  SetColor(5);
  PutPixel(10, 10, 12);
  std::vector<int> shown;
  FrameSampler& frames = Sample();

  FlashScreen();

  for (const FrameSample& f : frames.samples) shown.push_back(f.bk);
  EXPECT_EQ(shown, (std::vector<int>{8, 0, 15}));
  ASSERT_EQ(recorder().delay_count(), 3u);
  for (const DelayRecord& d : recorder().delays) EXPECT_EQ(d.ms, 10u);
  EXPECT_EQ(GetBkColor(), 8);
  EXPECT_EQ(GetColor(), 5);
  EXPECT_TRUE(ScreenPixelsOf(0).size() == kScreenPixels);
}

}  // namespace
}  // namespace tarvel::testing
