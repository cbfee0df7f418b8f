// The live screen: the latest refresh the beam finished by a given moment, and a bounded number
// of refreshes held however long nobody looks (a minimized window, a run far faster than real
// time), where each held one is a whole picture.
#include "display/shown_screen.h"

#include <gtest/gtest.h>

#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

class ShownScreenTest : public testing::GraphicsTest {};

TEST_F(ShownScreenTest, ShowsTheLatestFinishedRefreshAndHoldsOnlyAFew) {
  ShownScreen screen(DisplayRule::kScan);
  EXPECT_EQ(screen.At(1'000'000).pixels, nullptr) << "nothing drawn yet";
  // Ten seconds of 1 ms delays, a new colour every 100 ms, and no look at the screen.
  for (std::uint64_t t = 0; t < 10'000; ++t) {
    if (t % 100 == 0) SetBkColor(static_cast<int>(t / 100) % 16);
    screen.Span(t, t + 1);
  }
  EXPECT_LE(screen.refreshes_held(), 16u);
  // At the end, the last refresh finished (refresh 598 ends at 9,983 ms) in the last colour.
  const ShownPicture last = screen.At(10'000'000);
  ASSERT_NE(last.pixels, nullptr);
  EXPECT_EQ(last.pixels[0], 99 % 16);
  EXPECT_EQ(screen.refreshes_held(), 1u);
  // The frame rule shows the framebuffer as it stands, whatever the time.
  ShownScreen frame(DisplayRule::kFrame);
  SetBkColor(5);
  EXPECT_EQ(frame.At(0).pixels[0], 5);
}

}  // namespace
}  // namespace tarvel
