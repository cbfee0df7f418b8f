// The seek a machine asks for.
#include "player/seek.h"

#include <algorithm>

#include "platform/runtime/machine.h"

namespace tarvel {

// Raises a seek as an exception carrying its target, and works out the targets of relative seeks.
void SeekTo(std::uint64_t target_ms) {
  throw SeekRequest{target_ms};
}

std::uint64_t SeekTarget(std::uint64_t now_ms, std::int64_t delta_ms,
                         std::uint64_t show_length_ms) {
  const std::int64_t last = static_cast<std::int64_t>(show_length_ms) - 1;
  // Signed, so that a step back can pass below 0 before clamping: 3000 - 5000 gives 0.
  const std::int64_t target = static_cast<std::int64_t>(now_ms) + delta_ms;
  return static_cast<std::uint64_t>(
      std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(last, 0)));
}

}  // namespace tarvel
