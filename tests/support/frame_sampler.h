// Frames for the tests: copies of the screen and what the tests measure in them (colour counts,
// boxes, pixel sets, differences), and a sampler that keeps, for every frame the run shows (every
// Delay), the stage values, its length and background colour while it is on the screen, and the
// whole picture of chosen frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"
#include "stage_state/stage_state.h"

namespace tarvel::testing {

// A copy of the framebuffer's colour indices, row-major.
using Frame = std::vector<std::uint8_t>;

Frame CopyFrame();

// The colour index at (x, y) of a frame.
inline int PixelOf(const Frame& frame, int x, int y) {
  return frame[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
}

// Number of pixels of colour `colour` in the rectangle (inclusive corners), on the screen or in
// a frame.
int CountColour(int x1, int y1, int x2, int y2, int colour);
int CountColour(const Frame& frame, int x1, int y1, int x2, int y2, int colour);

using PixelSet = std::set<std::pair<int, int>>;

// The (x, y) of every pixel of colour index k in a frame, or on the screen.
PixelSet PixelsOf(const Frame& frame, int k);
PixelSet ScreenPixelsOf(int k);

struct Box {
  int x1 = 10000, y1 = 10000, x2 = -1, y2 = -1;
  bool empty() const { return x2 < 0; }
  bool operator==(const Box&) const = default;
};

inline void PrintTo(const Box& b, std::ostream* os) {
  *os << "x " << b.x1 << ".." << b.x2 << ", y " << b.y1 << ".." << b.y2;
}

// Smallest box around the pixels of that colour on the screen, or around a set of pixels.
Box BoxOf(int colour);
Box BoxOf(const PixelSet& pixels);

struct PixelDiff {
  int x, y, before, after;
};

// Pixels that differ between two frames, in row-major order. With as_shown, index 0 counts as
// the background colour now set, so an erase in 9 over the days' sky is no difference.
std::vector<PixelDiff> DiffFrames(const Frame& before, const Frame& after, bool as_shown = false);

// One frame as the sampler saw it: the stage while the frame stood, when and how long it stood,
// and the background colour it was shown in.
struct FrameSample : StageState {
  std::uint64_t begin_ms = 0;
  std::uint64_t ms = 0;
  int bk = 0;
};

class FrameSampler : public RunObserver {
 public:
  explicit FrameSampler(std::uint64_t start_ms) : start_ms_(start_ms) {}

  // Keeps the frame on the screen at show time `at_ms` counted from when the sampler was added,
  // or frame number `index` (counted likewise), under a name; it is also written as a debug
  // picture of that name.
  void ShootAt(std::uint64_t at_ms, std::string name);
  void ShootFrame(std::size_t index, std::string name);

  bool taken(std::string_view name) const;
  // The kept frame of that name (empty when it was never shown).
  const Frame& shot(std::string_view name) const;
  // A pixel, or a colour count, of a kept frame; -1 and 0 when it was never shown.
  int pixel(std::string_view name, int x, int y) const;
  int count(std::string_view name, int x1, int y1, int x2, int y2, int colour) const;

  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) override;
  void OnCloseGraph() override { closing_frame = CopyFrame(); }

  std::vector<FrameSample> samples;
  // The last picture before graphics closed (an ending).
  Frame closing_frame;
  // Called at each frame with its index, while the frame is on the screen.
  std::function<void(std::size_t)> on_frame;

 private:
  struct Shot {
    std::string name;
    bool by_index;
    std::uint64_t at;  // show time from the start, or frame index
    Frame pixels;      // empty until the frame has been shown
  };
  const Shot* Find(std::string_view name) const;

  std::uint64_t start_ms_;
  std::vector<Shot> shots_;
};

// Adds a sampler to the run, counting from the run's show time now; the run owns it, the
// reference stays valid for the test.
FrameSampler& AddSampler(Run& run);

}  // namespace tarvel::testing
