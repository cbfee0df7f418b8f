// The trace's screen hash keeps its work per band of rows and redoes only the rows from the first
// one written: after any drawing it must be the hash of the whole screen, so every primitive has
// to mark the rows it writes.
#include "record/frame_hash.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"
#include "tests/platform/graphics/drawing_steps.h"
#include "tests/platform/graphics/graphics_fixture.h"

namespace tarvel {
namespace {

class FrameHashTest : public testing::GraphicsTest {};

// The screen's bytes and the background colour, hashed at once.
std::uint64_t WholeScreenHash() {
  std::vector<std::uint8_t> bytes(FramePixels(), FramePixels() + kScreenPixels);
  bytes.push_back(static_cast<std::uint8_t>(GetBkColor()));
  return XXH3_64bits(bytes.data(), bytes.size());
}

TEST_F(FrameHashTest, AfterEveryPrimitiveIsTheHashOfTheWholeScreen) {
  EXPECT_EQ(ScreenHash(), WholeScreenHash()) << "at the start";
  for (const auto& step : testing::EveryKindOfDrawing()) {
    step.draw();
    EXPECT_EQ(ScreenHash(), WholeScreenHash()) << step.what;
  }
}

}  // namespace
}  // namespace tarvel
