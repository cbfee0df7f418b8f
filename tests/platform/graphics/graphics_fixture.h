// A fresh, open graphics screen without a machine, for the graphics services' own tests; drawing
// while closed throws GraphicsFailure instead of ending the test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.h"
#include "tests/support/frame_sampler.h"

namespace tarvel::testing {

// A copy of the framebuffer's indices.
using Canvas = Frame;

struct GraphicsFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline void ThrowGraphicsFailure(std::string_view message) {
  throw GraphicsFailure(std::string(message));
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphics();
    SetScreenHooks(nullptr);
    SetGraphicsFailureHandler(ThrowGraphicsFailure);
    InitGraph(VGA, VGAHi, "");
    ASSERT_TRUE(GraphicsIsOpen());
  }
  void TearDown() override {
    SetGraphicsFailureHandler(nullptr);
    ResetGraphics();
  }

  static Canvas Screen() { return CopyFrame(); }
  // Pixels of that colour on the whole screen.
  static int CountColour(int colour) {
    return testing::CountColour(0, 0, kScreenWidth - 1, kScreenHeight - 1, colour);
  }
};

}  // namespace tarvel::testing
