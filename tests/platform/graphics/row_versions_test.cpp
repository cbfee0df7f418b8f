// The rows' versions, which let the live screen redraw and compare only the rows something was
// written to: a row whose version stays must hold the same pixels after any drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"
#include "tests/platform/graphics/drawing_steps.h"
#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

class RowVersionsTest : public testing::GraphicsTest {};

std::vector<std::uint64_t> Versions() {
  return {FrameRowVersions(), FrameRowVersions() + kScreenHeight};
}

// The rows that changed and kept their version.
std::vector<int> StaleRows(const testing::Canvas& before, const testing::Canvas& after,
                           const std::vector<std::uint64_t>& versions_before) {
  std::vector<int> stale;
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto row = static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    const bool same =
        std::equal(before.begin() + row, before.begin() + row + kScreenWidth, after.begin() + row);
    if (!same && FrameRowVersions()[y] == versions_before[static_cast<std::size_t>(y)])
      stale.push_back(y);
  }
  return stale;
}

TEST_F(RowVersionsTest, ARowWhoseVersionStaysHoldsTheSamePixels) {
  for (const auto& step : testing::EveryKindOfDrawing()) {
    const std::vector<std::uint64_t> versions = Versions();
    const testing::Canvas before = testing::CopyFrame();
    step.draw();
    EXPECT_EQ(StaleRows(before, testing::CopyFrame(), versions), std::vector<int>{}) << step.what;
  }
  // Opening the screen again clears it, and so does a reset: every row gets a new version.
  SetColor(3);
  Bar(0, 0, 639, 479);
  std::vector<std::uint64_t> versions = Versions();
  InitGraph(VGA, VGAHi, "");
  for (int y = 0; y < kScreenHeight; ++y)
    EXPECT_NE(FrameRowVersions()[y], versions[static_cast<std::size_t>(y)])
        << "reopened, row " << y;
  SetColor(3);
  Bar(0, 0, 639, 479);
  versions = Versions();
  ResetGraphics();
  InitGraph(VGA, VGAHi, "");
  for (int y = 0; y < kScreenHeight; ++y)
    EXPECT_NE(FrameRowVersions()[y], versions[static_cast<std::size_t>(y)]) << "reset, row " << y;
}

}  // namespace
}  // namespace tarvel
