// Live playback's module rendered ahead in blocks much longer than the audio device's buffer.
// On a machine that idles between buffers, the wake-up that renders has to bring the decoder's
// code and tables back into the caches, and that costs several times the mixing of one buffer;
// a wake-up that only copies from the block costs little. The block holds the module's next
// frames in order, so what is heard and when does not change: a stop or a new start still takes
// effect at the next buffer the device asks for.
#pragma once

#include <cstddef>
#include <vector>

#include "music/module_player.h"

namespace tarvel {

class RenderedAhead {
 public:
  // About 340 ms: 16 of the window's 1,024-frame audio buffers for one wake-up that renders.
  // Measured over 30 s of the window, a block of 85 ms cost the device's thread a sixth more than
  // this one and a block of 1.4 s an eighth less; but a block is rendered within one buffer's
  // callback, and this one takes under a millisecond of the buffer's 21.3 ms here, which leaves
  // room on a machine several times slower.
  static constexpr std::size_t kFrames = 16384;

  // Allocates the block; Take never allocates.
  explicit RenderedAhead(ModulePlayer& module) : module_(module), block_(2 * kFrames) {}

  // The module's next frames as interleaved stereo floats, rendering a new block whenever the
  // last one is used up. Takes no lock, so an audio callback may call it.
  void Take(float* stereo, std::size_t frames);

 private:
  ModulePlayer& module_;
  std::vector<float> block_;
  std::size_t next_ = kFrames;  // the block's first frame not yet taken; kFrames when used up
};

}  // namespace tarvel
