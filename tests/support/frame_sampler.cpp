// Frames for the tests: screen copies, measurements, and the frame sampler.
#include "tests/support/frame_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/test_support.h"

namespace tarvel::testing {

Frame CopyFrame() {
  return Frame(FramePixels(), FramePixels() + kScreenPixels);
}

int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == colour ? 1 : 0;
  return n;
}

int CountColour(const Frame& frame, int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += PixelOf(frame, x, y) == colour ? 1 : 0;
  return n;
}

PixelSet PixelsOf(const Frame& frame, int k) {
  PixelSet out;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (PixelOf(frame, x, y) == k) out.insert({x, y});
  return out;
}

PixelSet ScreenPixelsOf(int k) {
  return PixelsOf(CopyFrame(), k);
}

// An empty set leaves the default corners, so x2 stays -1 and empty() holds; the first pixel
// replaces all four.
Box BoxOf(const PixelSet& pixels) {
  Box b;
  for (auto [x, y] : pixels) {
    b.x1 = std::min(b.x1, x);
    b.y1 = std::min(b.y1, y);
    b.x2 = std::max(b.x2, x);
    b.y2 = std::max(b.y2, y);
  }
  return b;
}

Box BoxOf(int colour) {
  Box b;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (GetPixel(x, y) != colour) continue;
      b.x1 = std::min(b.x1, x);
      b.y1 = std::min(b.y1, y);
      b.x2 = std::max(b.x2, x);
      b.y2 = std::max(b.y2, y);
    }
  }
  return b;
}

// Both frames must hold kScreenPixels entries, as CopyFrame gives them; the sizes are not checked
// here.
std::vector<PixelDiff> DiffFrames(const Frame& before, const Frame& after, bool as_shown) {
  const int bk = GetBkColor();
  // The background is read once, at the call, and applies to both frames even if it was different
  // when they were copied. With background 9, a pixel going from 0 to 9 compares equal under
  // as_shown, while a reported difference still carries the raw indices.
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

void FrameSampler::ShootAt(std::uint64_t at_ms, std::string name) {
  shots_.push_back({std::move(name), false, at_ms, {}});
}

void FrameSampler::ShootFrame(std::size_t index, std::string name) {
  shots_.push_back({std::move(name), true, index, {}});
}

// With duplicate names the first request wins. An unknown name fails the test without stopping it,
// so callers must handle the null. The pointer holds until the next ShootAt or ShootFrame, which
// may move the vector's elements.
const FrameSampler::Shot* FrameSampler::Find(std::string_view name) const {
  for (const Shot& s : shots_)
    if (s.name == name) return &s;
  ADD_FAILURE() << "no shot was asked for under the name " << name;
  return nullptr;
}

bool FrameSampler::taken(std::string_view name) const {
  const Shot* s = Find(name);
  return s != nullptr && !s->pixels.empty();
}

const Frame& FrameSampler::shot(std::string_view name) const {
  // Static, so the reference returned for an unknown name outlives the call.
  static const Frame kNone;
  const Shot* s = Find(name);
  return s != nullptr ? s->pixels : kNone;
}

int FrameSampler::pixel(std::string_view name, int x, int y) const {
  const Frame& f = shot(name);
  return f.empty() ? -1 : PixelOf(f, x, y);
}

int FrameSampler::count(std::string_view name, int x1, int y1, int x2, int y2, int colour) const {
  const Frame& f = shot(name);
  return f.empty() ? 0 : CountColour(f, x1, y1, x2, y2, colour);
}

void FrameSampler::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) {
  // Taken before the push, so the first frame is 0. A test that clears samples restarts this
  // count, and with it the numbers ShootFrame requests are matched against.
  const std::size_t index = samples.size();
  samples.push_back({Stage(), begin_ms, end_ms - begin_ms, GetBkColor()});
  for (Shot& shot : shots_) {
    // Non-empty pixels mark a shot as taken, so a later match cannot overwrite it.
    if (!shot.pixels.empty()) continue;
    // The time span is half-open: with start 1000 and at 50, a frame lasting 1000 to 1050 is
    // passed over and the one beginning at 1050 is kept.
    const bool now = shot.by_index
                         ? shot.at == index
                         : begin_ms <= start_ms_ + shot.at && start_ms_ + shot.at < end_ms;
    if (!now) continue;
    shot.pixels = CopyFrame();
    WriteDebugPng(shot.name);
  }
  // Runs last, so the callback finds this frame's sample and shots already stored.
  if (on_frame) on_frame(index);
}

FrameSampler& AddSampler(Run& run) {
  auto owned = std::make_unique<FrameSampler>(run.show_time());
  // Taken before the move, which leaves owned null.
  FrameSampler* sampler = owned.get();
  run.AddObserver(std::move(owned));
  return *sampler;
}

}  // namespace tarvel::testing
