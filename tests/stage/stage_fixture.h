// Stage test helpers: a fixture with graphics open, a run observer that samples StageState at
// every Delay (the frame on the screen), and framebuffer copies and comparisons.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"
#include "stage/stage_state.h"
#include "tests/support/test_support.h"

namespace tarvel::testing {

struct FrameSample {
  std::int16_t ManX, ManY, PropX;
  std::uint8_t LegA, LegB, Step;
  std::uint64_t ms;
  int bk;
};

class StageSampler : public RunObserver {
 public:
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) override {
    const StageState& s = Stage();
    samples.push_back(
        {s.ManX, s.ManY, s.PropX, s.LegA, s.LegB, s.Step, end_ms - begin_ms, GetBkColor()});
    if (on_frame) on_frame(samples.size() - 1);
  }
  void OnCloseGraph() override {
    closing_frame.assign(FramePixels(), FramePixels() + kScreenPixels);
  }
  std::vector<FrameSample> samples;
  // The last picture before graphics closed (an ending), row-major indices.
  std::vector<std::uint8_t> closing_frame;
  // Called at each frame with its index, while the frame is on the screen.
  std::function<void(std::size_t)> on_frame;
};

// Adds a sampler to the run; the run owns it, the pointer stays valid for the test.
inline StageSampler& AddSampler(Run& run) {
  auto owned = std::make_unique<StageSampler>();
  StageSampler* sampler = owned.get();
  run.AddObserver(std::move(owned));
  return *sampler;
}

inline std::vector<std::uint8_t> CopyFrame() {
  return std::vector<std::uint8_t>(FramePixels(), FramePixels() + kScreenPixels);
}

struct PixelDiff {
  int x, y, before, after;
};

// Pixels that differ between two frames, in row-major order. With as_shown, index 0 counts as
// the background colour now set, so an erase in 9 over the days' sky is no difference.
inline std::vector<PixelDiff> DiffFrames(const std::vector<std::uint8_t>& before,
                                         const std::vector<std::uint8_t>& after,
                                         bool as_shown = false) {
  const int bk = GetBkColor();
  auto shown = [&](std::uint8_t p) { return (as_shown && p == 0) ? bk : int{p}; };
  std::vector<PixelDiff> diffs;
  for (std::size_t i = 0; i < kScreenPixels; ++i) {
    if (shown(before[i]) != shown(after[i])) {
      diffs.push_back({static_cast<int>(i % kScreenWidth), static_cast<int>(i / kScreenWidth),
                       before[i], after[i]});
    }
  }
  return diffs;
}

struct Box {
  int x1 = 10000, y1 = 10000, x2 = -1, y2 = -1;
  bool operator==(const Box&) const = default;
};

// Smallest box around the pixels of that colour.
inline Box BoxOf(int colour) {
  Box b;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (GetPixel(x, y) != colour) continue;
      if (x < b.x1) b.x1 = x;
      if (y < b.y1) b.y1 = y;
      if (x > b.x2) b.x2 = x;
      if (y > b.y2) b.y2 = y;
    }
  }
  return b;
}

inline void PrintTo(const Box& b, std::ostream* os) {
  *os << "x " << b.x1 << ".." << b.x2 << ", y " << b.y1 << ".." << b.y2;
}

// A headless run with graphics open. Snapshot writes a PNG into $TARVEL_PNG_DIR when it is set.
class StageTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    OpenGraphics();
  }
  void Snapshot(const std::string& name) {
    if (const char* dir = std::getenv("TARVEL_PNG_DIR")) WritePng(std::string(dir) + "/" + name);
  }
};

}  // namespace tarvel::testing
