// The live module rendered ahead: frames handed out of a block, a block rendered when used up.
#include "music/rendered_ahead.h"

#include <algorithm>

namespace tarvel {

void RenderedAhead::Take(float* stereo, std::size_t frames) {
  while (frames > 0) {
    if (next_ == kFrames) {
      module_.Render(block_.data(), kFrames);
      next_ = 0;
    }
    const std::size_t n = std::min(frames, kFrames - next_);
    std::copy_n(block_.data() + 2 * next_, 2 * n, stereo);
    next_ += n;
    stereo += 2 * n;
    frames -= n;
  }
}

}  // namespace tarvel
