// The live screen: the latest refresh the beam finished by a given moment, and a bounded number
// of refreshes held however long nobody looks (a minimized window, a run far faster than real
// time), where each held one is a whole picture.
#include "display/shown_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

// The window compares only the rows whose keys changed: under the frame rule too, a drawn row and
// a new background colour must change them, and nothing else.
TEST_F(ShownScreenTest, TheFrameRulesPictureChangesTheKeysOfTheRowsThatChanged) {
  ShownScreen frame(DisplayRule::kFrame);
  const ShownPicture first = frame.At(0);
  ASSERT_NE(first.rows, nullptr);
  const std::vector<std::uint64_t> before(first.rows, first.rows + kScreenHeight);
  PutPixel(3, 100, 14);
  const ShownPicture drawn = frame.At(0);
  for (int y = 0; y < kScreenHeight; ++y)
    EXPECT_EQ(drawn.rows[y] != before[static_cast<std::size_t>(y)], y == 100) << "row " << y;
  const std::vector<std::uint64_t> after(drawn.rows, drawn.rows + kScreenHeight);
  SetBkColor(2);
  const ShownPicture coloured = frame.At(0);
  for (int y = 0; y < kScreenHeight; ++y)
    EXPECT_NE(coloured.rows[y], after[static_cast<std::size_t>(y)]) << "row " << y;
}

TEST_F(ShownScreenTest, IsSettledOnceTheBeamHasDrawnTheSpansScreenWhole) {
  // A screen that stands from 105 ms: the beam draws it below row 158 of refresh 6 (100 to
  // 116.7 ms, finished at 100 + 480/525 x 16.7 = 115.2 ms) and wholly in refresh 7, finished at
  // 131.9 ms.
  ShownScreen screen(DisplayRule::kScan);
  SetBkColor(1);
  screen.Span(0, 105);
  SetBkColor(2);
  screen.Span(105, 500);
  const struct {
    std::uint64_t t_us;
    bool settled;
  } cases[] = {
      {105'000, false}, {116'000, false}, {131'000, false}, {132'000, true}, {499'000, true}};
  for (const auto& c : cases) {
    const ShownPicture shown = screen.At(c.t_us);
    EXPECT_EQ(screen.Settled(), c.settled) << c.t_us;
    if (c.settled) {
      EXPECT_EQ(shown.pixels[0], 2) << c.t_us;
    }
  }
  // The frame rule shows the framebuffer of the span: settled at once.
  ShownScreen frame(DisplayRule::kFrame);
  frame.Span(0, 100);
  frame.At(0);
  EXPECT_TRUE(frame.Settled());
}

}  // namespace
}  // namespace tarvel

namespace tarvel {
namespace {

// A start at the millisecond given shows the picture shown at show_us: under the raster scan the
// same refresh, at show_us's own millisecond where that shows it, else at the next; under the
// frame rule the wait under way at show_us's millisecond.
TEST(StartMsShowing, StartsOnThePictureShown) {
  for (const std::uint64_t us : {0ull, 15206ull, 15500ull, 16667ull, 31872ull, 31873ull, 1000000ull,
                                 1015205ull, 1015900ull, 83500123ull, 113000000ull, 399999999ull}) {
    SCOPED_TRACE(us);
    const std::uint64_t ms = StartMsShowing(us, DisplayRule::kScan);
    EXPECT_EQ(LatestRefreshFinishedBy(ms * 1000), LatestRefreshFinishedBy(us));
    const bool own = LatestRefreshFinishedBy(us / 1000 * 1000) == LatestRefreshFinishedBy(us);
    EXPECT_EQ(ms, own ? us / 1000 : us / 1000 + 1);
    EXPECT_EQ(StartMsShowing(us, DisplayRule::kFrame), us / 1000);
  }
}

}  // namespace
}  // namespace tarvel
