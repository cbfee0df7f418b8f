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

namespace tarvel::testing {

// A copy of the framebuffer's indices.
using Canvas = std::vector<std::uint8_t>;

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

  static Canvas Screen() { return {FramePixels(), FramePixels() + kScreenPixels}; }
  static int CountColour(int colour) {
    int n = 0;
    for (std::size_t i = 0; i < kScreenPixels; ++i) n += FramePixels()[i] == colour;
    return n;
  }
};

}  // namespace tarvel::testing
