// The frame rule: the framebuffer (and background colour) that stands during a Delay
// [begin_ms, end_ms) is what the screen shows at every show time t with begin_ms <= t < end_ms.
// It records states, not a picture: the trace, the snapshots and frame-rule video use it.
#pragma once

#include <cstdint>

namespace tarvel {

// True when the Delay [begin_ms, end_ms) covers show time t_ms.
constexpr bool SpanCovers(std::uint64_t begin_ms, std::uint64_t end_ms, std::uint64_t t_ms) {
  return begin_ms <= t_ms && t_ms < end_ms;
}

// Frames at a constant rate: frame k stands for show time k / fps. The first frame at or after
// t_ms, so the frames of a Delay [begin_ms, end_ms) are those k with
// FirstFrameAt(begin_ms) <= k < FirstFrameAt(end_ms).
constexpr std::uint64_t FirstFrameAt(std::uint64_t t_ms, int fps) {
  return (t_ms * static_cast<std::uint64_t>(fps) + 999) / 1000;
}

}  // namespace tarvel
