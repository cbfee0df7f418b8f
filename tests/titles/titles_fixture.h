// Test helpers for the title sequence: a headless fixture with graphics open, a watcher that
// runs a callback during every Delay, and pixel sets of one colour.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"
#include "tests/support/test_support.h"

namespace tarvel::testing {

using PixelSet = std::set<std::pair<int, int>>;

// The (x, y) of every pixel of colour index k in a framebuffer copy (or the screen).
inline PixelSet PixelsOf(const std::vector<std::uint8_t>& frame, int k) {
  PixelSet out;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (frame[static_cast<std::size_t>(y) * kScreenWidth + x] == k) out.insert({x, y});
    }
  }
  return out;
}

inline std::vector<std::uint8_t> CopyScreen() {
  return std::vector<std::uint8_t>(FramePixels(), FramePixels() + kScreenPixels);
}

inline PixelSet ScreenPixelsOf(int k) {
  return PixelsOf(CopyScreen(), k);
}

// Calls back with (begin_ms, ms) while the screen stands for a Delay.
class SpanWatcher : public RunObserver {
 public:
  using Callback = std::function<void(std::uint64_t begin_ms, std::uint64_t ms)>;
  explicit SpanWatcher(Callback callback) : callback_(std::move(callback)) {}
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) override {
    callback_(begin_ms, end_ms - begin_ms);
  }

 private:
  Callback callback_;
};

class TitlesTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    OpenGraphics();
  }
  void Watch(SpanWatcher::Callback callback) {
    run().AddObserver(std::make_unique<SpanWatcher>(std::move(callback)));
  }
};

}  // namespace tarvel::testing
